// Values that cross the engine boundary: the events of an engine browser and
// their arguments. Nothing here knows the engine behind them, so the browser
// control and its tests see the same types for the real engine and the fake.
#pragma once

#include "core/ConnectionFailure.h"
#include "core/RequestFilter.h"

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <Qt>

#include <functional>

namespace lv {

class TWVBrowser;

// What a request fetches, as far as the engine tells.
enum class TWVResourceKind {
    rkDocument,   // the main document of the page
    rkSubFrame,   // the document of a frame inside the page
    rkStylesheet,
    rkScript,
    rkImage,
    rkFont,
    rkMedia,
    rkXhr,        // XMLHttpRequest and fetch()
    rkPing,       // beacons, pings, CSP reports
    rkWorker,     // the script of a dedicated, shared or service worker
    rkWebSocket,
    rkOther
};

// One request of a page, of one of its frames or of a worker, handed over
// before the engine sends it. The engine knows nothing of tabs or logs: the
// browser control adds what it knows and answers with a verdict, which the
// engine applies its own way (a refused request never reaches the network;
// a refused main document shows the verdict's page when it has one, else
// the engine's own error page).
struct TWVRequest {
    QUrl Url;            // the full address, as the engine has it
    QByteArray Method;   // HTTP method, e.g. "GET"
    TWVResourceKind Kind = TWVResourceKind::rkOther;
    // The program's own page (log, page given as HTML) coming in as the main
    // document: nothing a page asked for, it starts a new page all the same.
    bool OwnPage = false;
};

// Decides one browser's requests (document, resources, favicon, data: and
// internal pages too), on the GUI thread while the engine waits.
class TWVRequestPolicy {
public:
    virtual ~TWVRequestPolicy() = default;
    virtual TRequestVerdict DecideRequest(const TWVRequest& request) = 0;
};

// A connection the engine is about to open, as the network guard sees it:
// a host name that is not resolved yet (or an address) and a port.
struct TWVConnectionRequest {
    QByteArray Host;      // lower case, as the engine sent it (punycode for names)
    quint16 Port = 0;
    bool Offline = false; // refused whatever the handler says: the process is offline
};

// The process's network as the engine's loader asks about it, on the GUI
// thread.
class TWVNetworkPolicy {
public:
    virtual ~TWVNetworkPolicy() = default;
    // Every connection the network guard is asked for; true lets it go on.
    // Connections are refused anyway while the process is offline.
    virtual bool AllowConnection(const TWVConnectionRequest& request) = 0;
    // A request no browser claims (workers). It has started already: the
    // guard stops what is refused, so this only records it.
    virtual void UnattributedRequest(const TWVRequest& request) = 0;
};

// The end of a navigation of the main document.
struct TWVNavigationCompletedEventArgs {
    bool IsSuccess = false;   // a document arrived and is shown, also a server's 4xx/5xx page
    int HttpStatusCode = 0;   // of the main document as the engine has it (200 for a loaded
                              // file:, data: or internal page); 0 when nothing answered
                              // (refused, offline, unreachable)
    QString Uri;              // the address that was loaded
};

// A page asks for a new window (window.open, target=_blank, middle click).
class TWVNewWindowRequestedEventArgs {
public:
    QString Uri;           // requested address; may be empty
    bool Handled = false;  // set by the handler: the engine opens no window of its own
};

// Kinds as the callers know them: 0 key down, 1 key up, 2/3 the same while Alt is held.
enum class TWVKeyEventKind { kekKeyDown = 0, kekKeyUp = 1, kekSystemKeyDown = 2, kekSystemKeyUp = 3 };

// A key press that reached the view, before the page sees it.
struct TWVAcceleratorKeyPressedEventArgs {
    TWVKeyEventKind KeyEventKind = TWVKeyEventKind::kekKeyDown;
    int Key = 0;                                    // Qt::Key value (Qt::Key_L, Qt::Key_F11, ...)
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    bool Handled = false;  // set by the handler: the page does not get the key
};

// A certificate the engine does not accept. The engine has already refused
// it: no page is shown from that connection and nothing can override it.
struct TWVCertificateErrorEventArgs {
    QString Uri;          // the address whose certificate failed, encoded
    QString Host;         // that address's host (encoded), not text from the page
    int ErrorCode = 0;    // the engine's network error code (-200 .. -299, e.g. -202 unknown issuer)
    QString Description;  // the engine's own English description
};

// A page's address could not be loaded because its host could not be
// reached. The engine's own error page would only blame the network guard
// (its proxy); the guard knows the real cause.
struct TWVConnectionFailedEventArgs {
    QString Uri;          // the address that failed, encoded
    QString Host;         // that address's host (encoded)
    int Port = 0;         // the port connected to (the scheme's when the address has none)
    TConnectionFailure Failure = TConnectionFailure::cfNone;
};

// How a page's renderer process ended when it did not end normally.
enum class TWVRendererEndKind { rekAbnormal, rekCrashed, rekKilled };

// The renderer of the page ended abnormally; the view shows nothing any more
// until the next navigation starts a new one.
struct TWVRenderProcessEndedEventArgs {
    TWVRendererEndKind Kind = TWVRendererEndKind::rekAbnormal;
    int ExitCode = 0;     // the process's exit code or signal as the engine reports it
    QString Uri;          // the address the page had, encoded
};

// What a page asked to use. The engine refuses every one of them before the
// event is raised: a controlled-use browser grants none.
enum class TWVPermissionKind {
    pkNotifications,
    pkGeolocation,
    pkMicrophone,
    pkCamera,
    pkCameraAndMicrophone,
    pkPointerLock,
    pkScreenSharing,          // the screen's picture, with or without its sound
    pkProtocolHandler,        // registering the page as handler of a scheme
    pkFileSystem,             // reading or writing local files through the page
    pkClipboard,              // reading or writing the clipboard from script
    pkLocalFonts,             // the list of the machine's fonts
    pkOther
};

struct TWVPermissionRequestedEventArgs {
    QString Origin;           // the asking page's origin, encoded
    TWVPermissionKind Kind = TWVPermissionKind::pkOther;
};

// A navigation to a scheme the engine cannot show (mailto:, tel:, custom
// ones). The engine has refused it and hands nothing to the desktop; the
// handler decides whether another program gets the address.
struct TWVExternalSchemeRequestedEventArgs {
    QString Uri;              // the whole address, encoded
    QString Scheme;           // lower case, without the colon
    bool MainFrame = true;    // asked for by the page itself, not one of its frames
};

// A server (or the proxy) asks for a user name and password. The handler
// fills them in and sets Accept; otherwise the request is cancelled. The
// password stays in the engine's memory for this session only.
struct TWVAuthenticationRequestedEventArgs {
    QString Uri;              // the request's address, encoded
    QString Host;             // the request's host (the proxy's for a proxy), not page text
    QString Realm;            // the server's realm text, as sent
    bool Proxy = false;
    QString UserName;
    QString Password;
    bool Accept = false;
};

// A download of the page (a link, an attachment, a type the engine does not
// show). The handler names the file to write; without one it is cancelled.
// The engine writes to a temporary name beside the target and renames it
// when complete, so the target never holds a part of the file.
struct TWVDownloadStartingEventArgs {
    int Id = 0;                 // the same in every later event of this download
    QString Uri;                // the address downloaded, encoded
    QString SuggestedFileName;  // the server's name for the file, as sent (not yet a valid name)
    QString MimeType;
    qint64 TotalBytes = -1;     // -1 when not known
    QString TargetPath;         // set by the handler: absolute path; empty = cancel
};

enum class TWVDownloadState { dsInProgress, dsCompleted, dsCancelled, dsFailed };

struct TWVDownloadChangedEventArgs {
    int Id = 0;
    QString TargetPath;
    TWVDownloadState State = TWVDownloadState::dsInProgress;
    qint64 ReceivedBytes = 0;
    qint64 TotalBytes = -1;     // -1 when not known
    QString Reason;             // why it failed (the engine's English text)
};

// The answer to a search in the page: how many places match the text and
// which of them is selected now.
struct TWVFindTextCompletedEventArgs {
    QString Text;             // the text searched for
    int ActiveMatch = 0;      // 1-based number of the selected match; 0 when none
    int NumberOfMatches = 0;
};


} // namespace lv

// The value-type arguments of the browser's signals, for queued connections.
Q_DECLARE_METATYPE(lv::TWVNavigationCompletedEventArgs)
Q_DECLARE_METATYPE(lv::TWVCertificateErrorEventArgs)
Q_DECLARE_METATYPE(lv::TWVConnectionFailedEventArgs)
Q_DECLARE_METATYPE(lv::TWVRenderProcessEndedEventArgs)
Q_DECLARE_METATYPE(lv::TWVPermissionRequestedEventArgs)
Q_DECLARE_METATYPE(lv::TWVExternalSchemeRequestedEventArgs)
Q_DECLARE_METATYPE(lv::TWVDownloadChangedEventArgs)
Q_DECLARE_METATYPE(lv::TWVFindTextCompletedEventArgs)
