#pragma once

#include "core/Addresses.h"
#include "core/Files.h"

#include <QByteArray>
#include <QtGlobal>

// What a typed text leads to once classified: the completed address, one of
// the user's folders, a web search or a refusal. The frame and the engine
// are not touched here; the window acts on the returned decision.

namespace lv {

// Scheme and host of the web search endpoint; the search address adds
// "/do/dsearch?q=<text>&cat=web".
extern const QByteArray DefaultSearchEndpoint;

// The search address for a text: trimmed, one leading "?" removed (and trimmed
// again), the bytes outside A-Z a-z 0-9 ! $ ' ( ) * - . @ _ percent-encoded
// with upper-case hex, a space as "+". The endpoint is given without a
// trailing slash (one is tolerated).
QByteArray BuildSearchURL(const QByteArray& text,
                          const QByteArray& searchEndpoint = DefaultSearchEndpoint);

// The keywords that open the desktop and the documents folder, compared with
// the trimmed, ASCII-lower-cased input.
bool IsDesktopKeyword(const QByteArray& lowerTrimmed);
bool IsDocumentsKeyword(const QByteArray& lowerTrimmed);

// The refusal of a text that cannot be an address (with the system beep).
extern const QByteArray InvalidAddressMessage;

// True for an address that would run script in the page shown now:
// "javascript:" or "vbscript:" in any case, with blanks and control
// characters before the scheme or before the colon and tabs and line breaks
// inside it ignored.
bool IsScriptAddress(const QByteArray& text);

// The address that shows the request log (compared trimmed, ASCII-lower-cased).
extern const QByteArray LogAddress;

enum class TAddressAction {
    aaNone,                  // nothing happens, no message; the result is false
    aaRefuse,                // show Message in the frame and beep; false
    aaNavigate,              // the engine browser opens Target directly
    aaDesktopFolder,         // the engine browser opens the user's desktop folder
    aaDocumentsFolder,       // the engine browser opens the user's documents folder
    aaSearch,                // the frame's Navigate opens Target (a search address)
    aaShowStartPageTemplate, // typed "?": the start-page template
    aaShowLog,               // typed log address: the request-log page
};

struct TAddressDecision {
    TAddressAction Action = TAddressAction::aaNone;
    QByteArray Target;   // aaNavigate: the completed address; aaSearch: the search address
    QByteArray Message;  // aaRefuse: the text to show
    bool Beep = false;   // aaRefuse: sound the system beep
    qint32 Kind = 0;     // the classification behind the decision (0 when none ran)
};

// What opening a text in a frame does, kind by kind. Targets of aaNavigate
// and the folders go straight to the engine browser (no focus change, no beep
// on refusal); aaSearch goes through the frame's Navigate.
// A local path typed as "~" or "~/..." is opened in the home folder
// (homeFolder, or the user's own when empty).
TAddressDecision ResolveAddress(const QByteArray& text, TPathStyle style,
                                const QByteArray& searchEndpoint = DefaultSearchEndpoint,
                                const QByteArray& homeFolder = {});

// "~" and "~/..." with the home folder put in (the user's own when homeFolder
// is empty); any other path as it is. "~user" is left alone.
QByteArray ExpandHomeFolder(const QByteArray& path, const QByteArray& homeFolder = {});

// What the address command of the window does with a typed text: "?" shows the
// start-page template (before any browser is needed), the log address shows
// the request log, anything else is ResolveAddress of the untrimmed text. The
// window makes sure of a browser before it acts on any other decision.
TAddressDecision ResolveGoToAddress(const QByteArray& text, TPathStyle style,
                                    const QByteArray& searchEndpoint = DefaultSearchEndpoint,
                                    const QByteArray& homeFolder = {});

} // namespace lv
