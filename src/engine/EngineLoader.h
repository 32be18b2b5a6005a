// The process-wide engine start and the factory that gives the browser
// control either the real engine or, in tests, a fake.
#pragma once

#include "engine/EngineBrowser.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>

namespace lv {

enum class TWVLoaderStatus { lsCreated, lsStarted, lsFailed };

// The engine of the process. Configured once, started once: a failed start is
// final for the process. Everything on the GUI thread.
class TWVLoader {
public:
    virtual ~TWVLoader() = default;

    // Folder for all of the engine's profile data (cookies, cache, storage);
    // the engine writes nothing outside it. Empty: nothing is kept on disk.
    // Set before StartEngine; later changes have no effect.
    QString UserDataFolder;
    // Full path of the engine's helper process; empty = where the engine looks.
    QString HelperProcessPath;
    // The language of the engine's own texts (error pages, folder listings,
    // form controls, context menu) and the Accept-Language header it sends,
    // as a tag ("de"); empty = the engine's default. Read when the engine
    // starts (the texts) and when a profile is made (the header); a language
    // the user gives in QTWEBENGINE_CHROMIUM_FLAGS wins for the texts.
    QString Language;
    QString AcceptLanguage;

    // Checks that the engine can run here and makes it ready for browsers.
    // True when ready; false with ErrorMessage() saying why and what to do.
    // Only the first call does anything; later calls repeat its result.
    virtual bool StartEngine() = 0;
    TWVLoaderStatus Status() const { return FStatus; }
    bool InitializationError() const { return FStatus == TWVLoaderStatus::lsFailed; }
    const QString& ErrorMessage() const { return FErrorMessage; }

    // Lets go of the profile so the engine closes the files in UserDataFolder;
    // the next browser gets a fresh profile on the same folder. Refused (false)
    // while a browser exists. Some files close a moment later: let the event
    // loop run before deleting them.
    virtual bool ReleaseProfile() = 0;
    // Number of browsers of this engine that exist now.
    virtual int BrowserCount() const = 0;

    // The network of the process. Every connection of the engine passes a
    // guard that asks the network policy (none = allowed while online) and
    // refuses everything while offline; going offline also closes the
    // connections open now. Requests of workers, which no browser's request
    // policy sees, go to the network policy as unattributed requests. The
    // guard remembers the hosts and ports it was allowed to connect to;
    // whoever changes what the policy decides by (the block list, the
    // ad-blocker switch) calls ConnectionPolicyChanged so that every
    // connection is asked again. The policy must outlive the engine or be
    // cleared first.
    void SetNetworkPolicy(TWVNetworkPolicy* policy) { FNetworkPolicy = policy; }
    TWVNetworkPolicy* NetworkPolicy() const { return FNetworkPolicy; }
    virtual void ConnectionPolicyChanged() {}
    // Cleared only by the benchmark that measures what the guard costs; the
    // program never runs the engine without it. Read when the engine starts.
    bool UseNetworkGuard = true;
    virtual void SetNetworkOffline(bool offline) { FNetworkOffline = offline; }
    bool NetworkOffline() const { return FNetworkOffline; }

    // In-memory pages served under "lanternview:<name>" (e.g. "log"); empty
    // html removes the page. Process-wide, like the scheme.
    void SetInternalPage(const QString& name, const QByteArray& html);
    // A page made when it is asked for, from the address's query (the text
    // after "?", without it): "lanternview:log?page=2". An empty function
    // removes it. A source wins over a page set under the same name.
    using TInternalPageSource = std::function<QByteArray(const QString& query)>;
    void SetInternalPageSource(const QString& name, TInternalPageSource source);
    // The page served for "lanternview:<name>[?query]"; empty when none.
    QByteArray InternalPage(const QString& name, const QString& query = {}) const;

protected:
    void SetStatus(TWVLoaderStatus status, const QString& errorMessage = {});

private:
    TWVLoaderStatus FStatus = TWVLoaderStatus::lsCreated;
    QString FErrorMessage;
    QHash<QString, QByteArray> FInternalPages;
    QHash<QString, TInternalPageSource> FInternalPageSources;
    bool FNetworkOffline = false;
    TWVNetworkPolicy* FNetworkPolicy = nullptr;
};

// Gives the browser control its engine objects; one per process.
class TWVEngine {
public:
    virtual ~TWVEngine() = default;

    // The process-wide loader, created on first use, kept until the engine goes.
    virtual TWVLoader* Loader() = 0;
    // A new, not yet created engine browser owned by owner.
    virtual TWVBrowser* NewBrowser(QObject* owner) = 0;
    // A new window host inside parent.
    virtual TWVWindowParent* NewWindowParent(QWidget* parent) = 0;
    // Where the engine expects its helper process (full path, whether or not a
    // file is there): what "File missing: " names when it is absent.
    virtual QString DefaultHelperProcessPath() const = 0;
};

// The engine in use: the one set by SetWVEngine, else the real engine.
TWVEngine& WVEngine();
// Tests install a fake here before the first browser; none = the real engine.
// The caller keeps ownership.
void SetWVEngine(TWVEngine* engine);

// The versions of the real engine, for --version: the toolkit module and the
// Chromium it is built on. Needs no running engine and no display.
QString EngineVersionText();
// The real engine's Qt WebEngine version, the Chromium it is built on, and
// the Chromium version whose security fixes it carries; empty when unknown.
QString EngineToolkitVersion();
QString EngineChromiumVersion();
QString EngineChromiumPatchVersion();

// Scheme of the program's internal pages ("lanternview:log").
inline constexpr char InternalScheme[] = "lanternview";

// Whether a request is the program's or the engine's own rather than a
// page's: the program's internal pages and the engine's built-in ones (the
// PDF viewer and its resources). Such requests are neither logged nor
// filtered; they never reach the network.
bool IsInternalRequest(const QUrl& url);

// Registers the internal scheme with the real engine, which accepts schemes
// only before Chromium starts. StartEngine does it as well; main() may call
// it before creating the QApplication, as Qt WebEngine recommends.
void PrepareWVEngine();

} // namespace lv
