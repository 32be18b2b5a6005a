// What a conversion asks of an engine, whichever engine answers: a page that
// loads an address, evaluates an expression, prints itself to PDF, and can be
// given up; and the decisions on its requests and connections, which the
// engine asks of the conversion before anything is sent.
#pragma once

#include "core/PdfPageOptions.h"
#include "engine/EngineEvents.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace lv {

class TConversionPage;

// The conversion's side of the network: asked on the GUI thread, while the
// engine waits.
class TConversionPolicy {
public:
    virtual ~TConversionPolicy() = default;
    // The verdict on a request of page (none for a worker the engine cannot
    // place); a refused request is answered as failed and never sent.
    virtual TRequestVerdict DecideRequest(const TWVRequest& request, TConversionPage* page) = 0;
    // Every connection the engine opens (the network guard asks); false
    // refuses it. Connections are refused anyway while offline.
    virtual bool AllowConnection(const TWVConnectionRequest& request) = 0;
};

// What an engine starts with; read once, when its first page is made.
struct TConversionEngineSettings {
    // The language of the engine's own texts ("de") and the Accept-Language
    // header its pages send.
    QString Language;
    QString AcceptLanguage;
    // Every connection is refused.
    bool Offline = false;
    // An empty folder of this run's own that the engine may keep its
    // profile (and home) in; empty: only in memory, where the engine can.
    QString UserDataFolder;
};

struct TConversionPageSettings {
    bool JavaScript = true;
    bool Offline = false;
    // The tab number the request log gives the page's requests.
    int Tab = 0;
};

// One page of a conversion. Every operation answers with a signal, never
// inside the call. A page whose engine fails says so with Failed.
class TConversionPage : public QObject {
    Q_OBJECT
public:
    explicit TConversionPage(const TConversionPageSettings& settings, QObject* parent = nullptr)
        : QObject(parent), FSettings(settings)
    {
    }
    const TConversionPageSettings& Settings() const { return FSettings; }

    // Opens an absolute address; Loaded follows once, when the main document
    // and what it needs have arrived or the load failed.
    virtual void Load(const QString& url) = 0;
    // Evaluates a script expression in the main frame (also with the page's
    // JavaScript off, then seeing only the document); Evaluated follows.
    virtual void Evaluate(const QString& expression) = 0;
    // Prints the page into memory; Printed or PrintFailed follows.
    virtual void Print(const TPdfPageOptions& options) = 0;
    // Gives the page up (a time-out, a signal): its renderer ends, nothing
    // more is reported but Abandoned, once the engine has let go of it.
    virtual void Abandon() = 0;
    // Whether the page must not be destroyed (see the Qt WebEngine backend's
    // PdfPending): the process then ends without tearing the engine down.
    virtual bool MustOutliveEngine() const { return false; }

signals:
    // ok: a document arrived (also a server's error page, with its status);
    // error: why not, in the engine's words.
    void Loaded(const QString& url, bool ok, int httpStatus, const QString& error);
    void Evaluated(bool truthy);
    void Printed(const QByteArray& pdf);
    void PrintFailed(const QString& why);
    // The address turned out to be a download (nothing is written), the
    // server's certificate was refused, the renderer ended.
    void DownloadStarted(const QString& url);
    void CertificateRefused(const QString& why);
    void RendererEnded(const QString& why);
    // The engine could not make the page (it did not start, or it ended).
    void Failed(const QString& why);
    void Abandoned();

private:
    TConversionPageSettings FSettings;
};

// An engine for conversions. It starts with its first page and ends with
// Shutdown (or its owner); until then it decides every request and
// connection through the policy given.
class TConversionEngine : public QObject {
    Q_OBJECT
public:
    explicit TConversionEngine(TConversionPolicy& policy, QObject* parent = nullptr)
        : QObject(parent), FPolicy(policy)
    {
    }
    // "chromium" or "qtwebengine".
    virtual QByteArray Name() const = 0;
    // The engine and its version as --version and the job lines name it.
    virtual QString VersionText() const = 0;
    // A page with its own storage (cookies, cache), gone with the page.
    virtual TConversionPage* NewPage(const TConversionPageSettings& settings, QObject* parent) = 0;
    // Ends the engine's processes; ShutDownDone follows from the event loop.
    virtual void Shutdown() = 0;

signals:
    void ShutDownDone();

protected:
    TConversionPolicy& Policy() { return FPolicy; }

private:
    TConversionPolicy& FPolicy;
};

} // namespace lv

namespace lv {

// The maintained headless Chromium of the distribution, when installed: its
// path (LANTERNVIEW_HEADLESS_SHELL names another one; set but unusable
// there means none). Empty when there is none.
QString HeadlessChromiumPath();
// Its version as "Chromium 156.0.8078.149"; empty when it does not answer.
QString HeadlessChromiumVersion(const QString& path);
// An engine on it. It needs settings.UserDataFolder.
std::unique_ptr<TConversionEngine> NewChromiumEngine(TConversionPolicy& policy, const QString& program,
                                                      const TConversionEngineSettings& settings,
                                                      QObject* parent = nullptr);
// An engine on the window's engine (Qt WebEngine; the fake one in tests).
// It needs a QApplication.
std::unique_ptr<TConversionEngine> NewBrowserEngine(TConversionPolicy& policy,
                                                     const TConversionEngineSettings& settings,
                                                     QObject* parent = nullptr);

} // namespace lv
