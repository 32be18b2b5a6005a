#include "browser/WebView.h"
#include "core/Localization.h"

#include "browser/MessageBoxes.h"
#include "browser/PageProblems.h"
#include "core/FileKinds.h"
#include "core/UserDataFolder.h"
#include "engine/EngineStart.h"
#include "engine/EngineLoader.h"
#include "core/Strings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace lv {

namespace {

// The profile sub-folder of this process inside the user-data folder. It
// outlives the controls: the engine keeps one profile for the process.
struct TProcessProfile {
    TProcessProfileFolder Folder;
    bool WipeOnRelease = false; // the configuration asked for the folder to be emptied
    bool Wiping = false;
    int Generation = 0;         // counts acquisitions: a wipe under way belongs to one
};

TProcessProfile& ProcessProfile()
{
    static TProcessProfile profile;
    return profile;
}

// Runs in the application's destruction, after the engine has shut down
// (it registers its own clean-up later, and later ones run first).
void ReleaseProcessProfileAtExit()
{
    TProcessProfile& profile = ProcessProfile();
    profile.Folder.Release(profile.WipeOnRelease);
}

// Time the engine takes to close the profile's files once it has let go of
// the profile (a few close a moment later).
constexpr int ProfileCloseMs = 400;

// Empties the process's profile folder once no browser is left. Deleting a
// file the engine still holds open would not stop the engine: it writes on
// and the file reappears. So the views and pages go first (their deferred
// deletions run in the next event round), then the profile, and the engine
// gets time to close its files. Each step continues from the event loop; a
// browser made meanwhile keeps the folder as it is. Should the program end
// before the last step, the wipe at exit (ReleaseProcessProfileAtExit) does it.
void ReleaseProcessProfile()
{
    TProcessProfile& profile = ProcessProfile();
    if (!profile.Folder.IsAcquired() || profile.Wiping)
        return;
    TWVEngine* engine = &WVEngine();
    if (engine->Loader()->BrowserCount() > 0)
        return; // another tab's browser still works in the profile
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Controls destroyed meanwhile leave the wipe to this sequence.
    profile.Wiping = true;
    // Only tests replace the engine and take the folder afresh; a sequence
    // that sees either change stops.
    const int generation = profile.Generation;
    const auto usable = [engine, generation] {
        return ProcessProfile().Generation == generation && &WVEngine() == engine
            && engine->Loader()->BrowserCount() == 0;
    };
    const auto done = [generation] {
        if (ProcessProfile().Generation == generation)
            ProcessProfile().Wiping = false;
    };
    QTimer::singleShot(0, app, [usable, done, engine, app] {
        if (!usable() || !engine->Loader()->ReleaseProfile()) {
            done();
            return;
        }
        // Wiping stays set: no second sequence starts before this one ends.
        QTimer::singleShot(ProfileCloseMs, app, [usable, done] {
            TProcessProfile& profile = ProcessProfile();
            if (usable() && profile.Folder.IsAcquired())
                profile.Folder.Wipe();
            done();
        });
    });
}

} // namespace

const QString& BrowserSwitches()
{
    // Each switch with a blank on both sides, as the engine's own are given.
    static const QString switches =
        QLatin1Char(' ') + QuietEngineSwitches().join(QLatin1String("  ")) + QLatin1Char(' ');
    return switches;
}

TWebView::TWebView(QObject* owner) : QObject(owner)
{
}

TWebView::~TWebView()
{
    // What the browser reports on its way out reaches no part of this control.
    if (Browser)
        Browser->disconnect(this);
    delete Browser.data();
    delete WindowParent.data();
    CaptureStream.reset();
    if (Config && Config->UserDataFolderSet && !Config->UserDataFolder.isEmpty())
        ReleaseProcessProfile();
    Config = nullptr;
    OwnedConfig.reset();
}

QString StartFailureText(const QString& reason)
{
    QString text = QStringLiteral("Die Browser-Engine konnte nicht gestartet werden; Seiten lassen sich "
                                  "deshalb nicht anzeigen.");
    if (!reason.isEmpty())
        text += QStringLiteral("\n\nGrund: ") + reason;
    return text + QStringLiteral("\n\nBitte den Grund beheben (fehlt eine Datei: das Paket lanternview neu "
                                 "installieren) und das Programm neu starten.");
}

bool TWebView::StartLoader(TWebViewConfigRec* config)
{
    if (config && config != Config) {
        if (OwnedConfig.get() != config)
            OwnedConfig.reset();
        Config = config;
        TabNumber = NextTabNumber(*Config);
    }
    if (!Config)
        return false;

    TWVLoader* loader = WVEngine().Loader();
    if (loader->Status() != TWVLoaderStatus::lsCreated)
        return true;

    if (!Config->UserDataFolder.isEmpty()) {
        TProcessProfile& profile = ProcessProfile();
        // A folder held from an engine that is gone (only tests replace it).
        profile.Folder.Release(profile.WipeOnRelease);
        const bool linked = IsLinkedFolder(Config->UserDataFolder);
        if (!linked)
            RemoveStaleProfileFolders(Config->UserDataFolder);
        ++profile.Generation;
        profile.Wiping = false;
        if (!linked && profile.Folder.Acquire(Config->UserDataFolder)) {
            static const bool registered = (qAddPostRoutine(ReleaseProcessProfileAtExit), true);
            Q_UNUSED(registered);
            profile.WipeOnRelease = Config->UserDataFolderSet;
            loader->UserDataFolder = profile.Folder.Path();
        } else {
            // The profile would be emptied after use anyway; one kept in
            // memory loses nothing and never shares a folder with another
            // process. A linked folder is not used at all: cleaning up would
            // delete inside whatever the link names.
            if (linked)
                qWarning("The user-data folder is a symbolic link and is not used, the browser keeps "
                         "no data on disk: %s",
                         qUtf8Printable(Config->UserDataFolder));
            else
                qWarning("The user-data folder cannot be created, the browser keeps no data on disk: %s",
                         qUtf8Printable(Config->UserDataFolder));
            loader->UserDataFolder.clear();
        }
    }
    if (!Config->HelperProcessPath.isEmpty())
        loader->HelperProcessPath = Config->HelperProcessPath;
    // The engine speaks the language of the program's dialogs.
    const QByteArray language = ProgramLanguageTag();
    loader->Language = QString::fromLatin1(language);
    loader->AcceptLanguage = QString::fromLatin1(AcceptLanguageFor(language));
    if (loader->StartEngine())
        return true;
    Config->StartFailed = true;
    ShowMessageBox(StartFailureText(loader->ErrorMessage()));
    return false;
}

bool TWebView::CreateBrowserObjects(QWidget* parent)
{
    TWVLoader* loader = WVEngine().Loader();
    if (!parent || loader->Status() != TWVLoaderStatus::lsStarted)
        return false;
    if (!WindowParent) {
        WindowParent = WVEngine().NewWindowParent(parent);
        // Placed in the panel like any child: visible whenever the panel is.
        WindowParent->show();
    }
    if (!Browser) {
        TWVBrowser* browser = WVEngine().NewBrowser(parent);
        Browser = browser;
        connect(browser, &TWVBrowser::ExecuteScriptCompleted, this,
                [this, browser](bool ok, const QString& json, int id) {
                    ScriptCompleted(browser, ok, json, id);
                });
        connect(browser, &TWVBrowser::PrintToPdfStreamCompleted, this,
                [this, browser](bool ok, QIODevice* stream) { PdfStreamCompleted(browser, ok, stream); });
        connect(browser, &TWVBrowser::CapturePreviewCompleted, this,
                [this, browser](bool ok) { CaptureCompleted(browser, ok); });
        emit BrowserCreated(browser);
        // A receiver may have freed the browser or the host.
        if (!Browser || !WindowParent)
            return false;
    }
    if (Browser->CreationStarted())
        return true;
    Browser->AdditionalBrowserArguments += BrowserSwitches();
    return Browser->CreateBrowser(WindowParent);
}

bool TWebView::ConnectBrowser()
{
    if (!WindowParent || !Browser)
        return false;
    if (Browser->Initialized())
        WireBrowser();
    else
        connect(Browser.data(), &TWVBrowser::Ready, this, &TWebView::WireBrowser, Qt::UniqueConnection);
    return true;
}

void TWebView::WireBrowser()
{
    if (!WindowParent || !Browser || !Browser->Initialized() || FWiredBrowser == Browser)
        return;
    FWiredBrowser = Browser;
    if (!WindowParent->Browser())
        WindowParent->SetBrowser(Browser);

    QPointer<TWebView> self(this);
    Browser->SetRequestPolicy(this);
    if (Config) {
        // A cleared switch makes no call: the browser keeps the engine's default.
        if (Config->Offline)
            Browser->SetOffline(true);
        if (Config->ScriptDisabled)
            Browser->SetIsScriptEnabled(false);
    }
    WatchPageProblems(*this);
    // Files dropped on the page go to the frame, which decides what to open.
    Browser->SetAllowExternalDrop(false);
    emit BrowserConnected();
    // A receiver may have closed the tab, and this control with it.
    if (self && !FPendingNavigation.isEmpty() && Connected())
        Browser->Navigate(std::exchange(FPendingNavigation, QString()));
}

bool TWebView::Navigate(const QString& uri)
{
    if (!Browser)
        return false;
    if (Connected())
        return Browser->Navigate(uri);
    if (uri.isEmpty() || !Browser->CreationStarted())
        return false;
    FPendingNavigation = uri;
    return true;
}

void TWebView::FreeBrowser()
{
    // Scripts of the browser that goes never complete.
    for (TScriptExecutionRec& slot : Scripts)
        if (slot.State == ssRunning && !slot.InCallback) {
            slot.State = ssFree;
            slot.Callback = nullptr;
        }
    FPendingNavigation.clear();
    delete Browser.data();
    delete WindowParent.data();
    // The browser that was to fill a pending capture is gone with its job.
    CaptureStream.reset();
    FCaptureFileName.clear();
}

bool TWebView::OpenFile(const QByteArray& fileName)
{
    if (!Browser || !Browser->Initialized())
        return false;
    const int kind = GetFileKind(fileName, DefaultPathStyle);
    if (kind != fkViewable && kind != fkFolder)
        return false;
    return Browser->Navigate(DecodeUtf8(fileName));
}

} // namespace lv
