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
#include <QThread>

#include <type_traits>

namespace lv {

namespace {

// The profile sub-folder of this process inside the user-data folder. It
// outlives the controls: the engine keeps one profile for the process.
struct TProcessProfile {
    TProcessProfileFolder Folder;
    bool WipeOnRelease = false; // the configuration asked for the folder to be emptied
    bool Wiping = false;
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

// Gives a browser event the configuration's handler; an empty one clears it.
// A handler that only wants to hear of the event (sender and browser) also
// serves an event that passes more.
template <class Event, class Handler>
void CopyHandler(Event& event, const Handler& handler)
{
    if (!handler)
        event = nullptr;
    else if constexpr (std::is_assignable_v<Event&, const Handler&>)
        event = handler;
    else
        event = [handler](TWVBrowser* sender, const auto&...) { handler(sender, sender); };
}

void ProcessEventsAndSleep(int ms)
{
    QCoreApplication::processEvents();
    QThread::msleep(ms);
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
    delete Browser.data();
    delete WindowParent.data();
    CaptureStream.reset();
    if (Config && Config->UserDataFolderSet && !Config->UserDataFolder.isEmpty())
        ReleaseProcessProfile();
    if (Config && Config->Owner == this) {
        Config->Owner = nullptr;
        delete Config;
    }
    Config = nullptr;
}

bool TWebView::StartLoader(TWebViewConfigRec* config)
{
    if (config && config != Config) {
        if (Config && Config->Owner == this) {
            Config->Owner = nullptr;
            delete Config;
        }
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
    if (!Config->LoaderDllPath.isEmpty())
        loader->LoaderDllPath = Config->LoaderDllPath;
    // The engine speaks the language of the program's dialogs.
    const QByteArray language = ProgramLanguageTag();
    loader->Language = QString::fromLatin1(language);
    loader->AcceptLanguage = QString::fromLatin1(AcceptLanguageFor(language));
    if (loader->StartEngine())
        return true;
    Config->StartFailed = true;
    QString message = QStringLiteral("Error StartWebView2()");
    if (!loader->ErrorMessage().isEmpty())
        message += QStringLiteral("\n\n") + loader->ErrorMessage();
    ShowMessageBox(message);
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
        Browser = WVEngine().NewBrowser(parent);
        QPointer<TWebView> self(this);
        Browser->OnExecuteScriptCompleted = [self](TWVBrowser* sender, int errorCode, const QString& json, int id) {
            if (self)
                self->ScriptCompleted(sender, errorCode, json, id);
        };
    }
    if (Browser->CreationStarted())
        return true;
    Browser->AdditionalBrowserArguments += BrowserSwitches();
    Browser->OwnProfile = Config && Config->ProfilePerBrowser;
    return Browser->CreateBrowser(WindowParent);
}

bool TWebView::ConnectBrowser()
{
    if (!WindowParent || !Browser)
        return false;
    QPointer<TWebView> self(this);
    int attempts = 0;
    while (!Browser->Initialized()) {
        QCoreApplication::processEvents();
        // Events run here may close the tab and free the browser, or this
        // control with it.
        if (!self || QCoreApplication::closingDown() || !Browser || !WindowParent)
            return false;
        if (Browser->Initialized())
            break;
        if (++attempts > 100)
            return false;
        QThread::msleep(50);
    }

    if (!WindowParent->Browser())
        WindowParent->SetBrowser(Browser);

    Browser->SetRequestPolicy(this);
    if (Config) {
        // A cleared switch makes no call: the browser keeps the engine's default.
        if (Config->Offline)
            Browser->SetOffline(true);
        if (Config->ScriptDisabled)
            Browser->SetIsScriptEnabled(false);
        CopyHandler(Browser->OnSourceChanged, Config->OnSourceChanged);
        CopyHandler(Browser->OnDocumentTitleChanged, Config->OnDocumentTitleChanged);
        CopyHandler(Browser->OnNavigationCompleted, Config->OnNavigationCompleted);
        CopyHandler(Browser->OnNewWindowRequested, Config->OnNewWindowRequested);
        CopyHandler(Browser->OnLoadingStateChanged, Config->OnLoadingStateChanged);
        CopyHandler(Browser->OnLinkHovered, Config->OnLinkHovered);
    }
    WatchPageProblems(*this);
    // Files dropped on the page go to the frame, which decides what to open.
    Browser->SetAllowExternalDrop(false);
    Browser->OnCapturePreviewCompleted = [self](TWVBrowser* sender, int errorCode) {
        if (self)
            self->CaptureCompleted(sender, errorCode);
    };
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
    delete Browser.data();
    delete WindowParent.data();
    // The browser that was to fill a pending capture is gone with its job.
    CaptureStream.reset();
    FCaptureFileName.clear();
}

void TWebView::ReleaseProcessProfile()
{
    TProcessProfile& profile = ProcessProfile();
    if (!profile.Folder.IsAcquired() || profile.Wiping)
        return;
    TWVLoader* loader = WVEngine().Loader();
    if (loader->BrowserCount() > 0)
        return; // another tab's browser still works in the profile
    // Events run below may destroy further controls; they leave the wipe to this one.
    profile.Wiping = true;
    // Deleting a file the engine still holds open would not stop the engine:
    // it writes on and the file reappears. So the views and pages go first,
    // then the profile, and the engine gets time to close its files.
    QCoreApplication::processEvents();
    if (loader->BrowserCount() == 0 && loader->ReleaseProfile()) {
        ProcessEventsAndSleep(200);
        ProcessEventsAndSleep(200);
        QCoreApplication::processEvents();
        if (loader->BrowserCount() == 0)
            profile.Folder.Wipe();
    }
    profile.Wiping = false;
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
