#include "engine/qtwebengine/QtEngineLoader.h"

#include "core/FolderListing.h"
#include "core/UserFolders.h"
#include "engine/EngineStart.h"
#include "engine/qtwebengine/QtEngineBrowser.h"
#include "engine/qtwebengine/QtWebEngineBackend.h"
#include "net/HostRules.h"
#include "net/NetworkGuard.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

#include <optional>

#include <unistd.h>

namespace lv {

void PrepareWVEngine()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme scheme(InternalScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Local: web content cannot load or frame the program's pages (the request
    // log lists every address the user visited). Not "secure", so a large page
    // shown through it may still load the http resources it names.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QString EngineToolkitVersion()
{
    return QStringLiteral(QTWEBENGINECORE_VERSION_STR);
}

// Qt WebEngine 6.4 has no call that names its Chromium; the build reads it
// from the library (see src/CMakeLists.txt).
QString EngineChromiumVersion()
{
#ifdef LV_CHROMIUM_VERSION
    return QStringLiteral(LV_CHROMIUM_VERSION);
#else
    return {};
#endif
}

QString EngineChromiumPatchVersion()
{
#ifdef LV_CHROMIUM_PATCH_VERSION
    return QStringLiteral(LV_CHROMIUM_PATCH_VERSION);
#else
    return {};
#endif
}

QString EngineVersionText()
{
    const QString chromium = EngineChromiumVersion();
    const QString patches = EngineChromiumPatchVersion();
    QString text = QStringLiteral("Qt WebEngine ") + EngineToolkitVersion() + QStringLiteral(", Chromium ")
        + (chromium.isEmpty() ? QStringLiteral("(version unknown)") : chromium);
    if (!patches.isEmpty())
        text += QStringLiteral(" (security patches up to ") + patches + QLatin1Char(')');
    return text;
}

namespace qtwebengine {

namespace {

constexpr char kChromiumFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char kProcessPath[] = "QTWEBENGINEPROCESS_PATH";

// Sets an environment variable for the length of a scope. Qt WebEngine reads
// these only while Chromium starts; leaving them set would hand them on to
// every process this one launches.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const QByteArray& value)
        : FName(name), FWasSet(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~TScopedEnv()
    {
        if (FWasSet)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    const char* FName;
    bool FWasSet;
    QByteArray FOld;
};

// Serves the pages the program registered under "lanternview:<name>".
class TInternalSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    TInternalSchemeHandler(TQtWVLoader& loader, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), FLoader(loader)
    {
    }
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        const QByteArray html = FLoader.InternalPage(url.path(), url.query());
        if (html.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(html);
        job->reply("text/html", body);
    }

private:
    TQtWVLoader& FLoader;
};

// Sees every request of the profile before a page's own interceptor does,
// also those of shared and service workers, which belong to no page.
class TProfileInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    TProfileInterceptor(TQtWVLoader& loader, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), FLoader(loader)
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override { FLoader.ProfileRequest(info); }

private:
    TQtWVLoader& FLoader;
};

bool IsExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

void ReleaseProfileAtExit()
{
    static_cast<TQtWVEngine&>(RealWVEngine()).QtLoader().ReleaseAtExit();
}

} // namespace

TQtWVLoader::TQtWVLoader()
{
    // A folder is listed by the program itself, as plain HTML: the engine's
    // own listing builds its rows with JavaScript and shows none while the
    // user has scripts switched off.
    SetInternalPageSource(QString::fromLatin1(FolderListingPageName), [](const QString& query) {
        const QString folder = FolderOfListingQuery(query);
        return folder.isEmpty() ? QByteArray() : BuildFolderListingPage(folder);
    });
}

TQtWVLoader::~TQtWVLoader()
{
    // Deliberately no delete of FProfile: by now Qt WebEngine has shut down
    // (ReleaseAtExit ran before it) and owns what is left.
}

QString TQtWVLoader::InstalledHelperPath()
{
    // The same places, in the same order, as Qt WebEngine itself searches.
    const QString fromEnv = qEnvironmentVariable(kProcessPath);
    if (!fromEnv.isEmpty())
        return QFileInfo(fromEnv).absoluteFilePath();
    const QString name = QStringLiteral("QtWebEngineProcess");
    const QStringList candidates = {
        QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QLatin1Char('/') + name,
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + name,
    };
    for (const QString& candidate : candidates)
        if (QFileInfo::exists(candidate))
            return candidate;
    return candidates.first();
}

bool TQtWVLoader::StartEngine()
{
    if (Status() != TWVLoaderStatus::lsCreated)
        return Status() == TWVLoaderStatus::lsStarted;

    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        SetStatus(TWVLoaderStatus::lsFailed,
                  QStringLiteral("The browser engine needs a running QApplication."));
        return false;
    }
    // Chromium aborts the whole process when it runs as root with its sandbox on.
    if (const QString refusal = SandboxRefusal(); !refusal.isEmpty()) {
        SetStatus(TWVLoaderStatus::lsFailed, refusal);
        return false;
    }
    // Without its helper process Qt WebEngine ends the process instead of failing.
    const QString helper = HelperProcessPath.isEmpty() ? InstalledHelperPath() : HelperProcessPath;
    if (!IsExecutableFile(helper)) {
        SetStatus(TWVLoaderStatus::lsFailed, QStringLiteral("File missing: ") + helper);
        return false;
    }
    if (!UserDataFolder.isEmpty() && !QDir().mkpath(UserDataFolder)) {
        SetStatus(TWVLoaderStatus::lsFailed,
                  QStringLiteral("The user-data folder cannot be created: ") + UserDataFolder);
        return false;
    }
    if (UseNetworkGuard && !StartGuard()) {
        SetStatus(TWVLoaderStatus::lsFailed,
                  QStringLiteral("The network guard cannot listen on 127.0.0.1; the browser engine "
                                 "does not start without it."));
        return false;
    }
    // With OpenGL the view's scene graph would keep compiled shaders under
    // ~/.cache; the engine writes nowhere but the user-data folder.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    PrepareWVEngine();
    SetStatus(TWVLoaderStatus::lsStarted);
    return true;
}

QWebEngineProfile* TQtWVLoader::Profile(const QString& browserArguments)
{
    if (Status() != TWVLoaderStatus::lsStarted)
        return nullptr;
    if (FProfile)
        return FProfile;

    std::optional<TScopedEnv> flags;
    std::optional<TScopedEnv> helper;
    if (!FChromiumStarted) {
        // With this variable set Qt WebEngine ignores the process's command
        // line, so nothing the user typed after --webEngineArgs reaches Chromium.
        QByteArray switches = browserArguments.simplified().toUtf8();
        // Before the user's flags, so a --lang of theirs comes later and wins.
        if (!Language.isEmpty())
            switches += (switches.isEmpty() ? "" : " ") + ("--lang=" + Language).toUtf8();
        // A proxy of the user's own would lead the engine around the guard,
        // and resolver rules must not move the guard's own address.
        QByteArray fromEnv = qgetenv(kChromiumFlags).trimmed();
        if (FGuard)
            fromEnv = net::SwitchesBehindGuard(fromEnv);
        if (!fromEnv.isEmpty())
            switches += (switches.isEmpty() ? "" : " ") + fromEnv;
        if (FGuard)
            switches += (switches.isEmpty() ? "" : " ") + FGuard->EngineSwitches();
        flags.emplace(kChromiumFlags, switches);
        if (!HelperProcessPath.isEmpty())
            helper.emplace(kProcessPath, QFile::encodeName(HelperProcessPath));
    }
    if (!FChromiumStarted)
        MoveHomeIntoProfile(EngineHome());
    PrepareWVEngine();
    FProfile = NewProfile();
    if (!FChromiumStarted) {
        FChromiumStarted = true;
        // Runs before Qt WebEngine's own shutdown, which was registered while
        // the profile above started Chromium.
        qAddPostRoutine(ReleaseProfileAtExit);
    }
    return FProfile;
}

QString TQtWVLoader::EngineHome() const
{
    if (!UserDataFolder.isEmpty())
        return QDir(UserDataFolder).absoluteFilePath(QStringLiteral("home"));
    // A profile kept in memory has no folder: the engine's home is a
    // temporary one, removed when the process ends.
    static QTemporaryDir temporary;
    return temporary.isValid() ? temporary.path() : QString();
}

QWebEngineProfile* TQtWVLoader::NewProfile()
{
    QWebEngineProfile* profile = nullptr;
    if (UserDataFolder.isEmpty()) {
        profile = new QWebEngineProfile(); // off the record: nothing on disk
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    } else {
        // A named profile writes its preferences below the application's data
        // location before any path can be set; point that location into the
        // user-data folder for the construction.
        const QString folder = QDir(UserDataFolder).absolutePath();
        {
            TScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(folder));
            profile = new QWebEngineProfile(QStringLiteral("Default"));
        }
        profile->setPersistentStoragePath(folder);
        profile->setCachePath(folder + QStringLiteral("/Cache"));
        profile->setDownloadPath(folder + QStringLiteral("/Downloads"));
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    }
    PrepareProfile(profile);
    return profile;
}

void TQtWVLoader::PrepareProfile(QWebEngineProfile* profile)
{
    profile->setSpellCheckEnabled(false);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8 would remember a refusal per origin and answer the next request
    // of a page itself, unseen; asked every time, each page's requests reach
    // the browser and are reported, as with the older engines.
    profile->setPersistentPermissionsPolicy(QWebEngineProfile::PersistentPermissionsPolicy::AskEveryTime);
#endif
    if (!AcceptLanguage.isEmpty())
        profile->setHttpAcceptLanguage(AcceptLanguage);
    profile->setUrlRequestInterceptor(new TProfileInterceptor(*this, profile));
    profile->installUrlSchemeHandler(InternalScheme, new TInternalSchemeHandler(*this, profile));
}

QWebEngineProfile* TQtWVLoader::NewOwnProfile(const QString& browserArguments)
{
    // Chromium starts with the first profile and its switches; the shared
    // profile is the one that starts it.
    if (!Profile(browserArguments))
        return nullptr;
    auto* profile = new QWebEngineProfile(); // off the record: nothing on disk
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    PrepareProfile(profile);
    return profile;
}

bool TQtWVLoader::ReleaseProfile()
{
    if (FBrowserCount > 0)
        return false;
    delete FProfile;
    FProfile = nullptr;
    return true;
}

void TQtWVLoader::ReleaseAtExit()
{
    // Browsers still alive at exit keep the profile; Qt WebEngine frees both.
    if (FBrowserCount == 0)
        ReleaseProfile();
    // Its thread must end while the application still exists.
    if (FGuard)
        FGuard->Stop();
}

bool TQtWVLoader::StartGuard()
{
    if (FGuard)
        return FGuard->IsRunning();
    FGuard = std::make_unique<net::TNetworkGuard>();
    // With a proxy the engine resolves no names; the guard does, under the
    // same rules the engine would have applied.
    FGuard->SetResolverRules(
        net::THostResolverRules::Parse(net::HostResolverRulesSwitch(qgetenv(kChromiumFlags))));
    FGuard->SetOffline(NetworkOffline());
    if (!FGuard->Start())
        return false;
    FGuard->SetPolicy(QCoreApplication::instance(), [this](const net::TGuardRequest& request) {
        TWVConnectionRequest args;
        args.Host = request.Host;
        args.Port = request.Port;
        args.Offline = request.Offline;
        if (TWVNetworkPolicy* policy = NetworkPolicy())
            return policy->AllowConnection(args);
        return true;
    });
    return true;
}

void TQtWVLoader::SetNetworkOffline(bool offline)
{
    TWVLoader::SetNetworkOffline(offline);
    if (FGuard)
        FGuard->SetOffline(offline);
}

void TQtWVLoader::ConnectionPolicyChanged()
{
    if (FGuard)
        FGuard->ForgetDecisions();
}

void TQtWVLoader::ProfileRequest(QWebEngineUrlRequestInfo& info)
{
    // The page's interceptor, if the request has a page, is called right
    // after this one with the same object; what it has not claimed by the
    // time the event loop comes round belongs to no page.
    // The engine's built-in pages (the PDF viewer) ask nothing of the network.
    if (IsInternalRequest(info.requestUrl())) {
        FLastRequest = nullptr;
        FLastClaim.reset();
        return;
    }
    auto claim = std::make_shared<bool>(false);
    FLastRequest = &info;
    FLastClaim = claim;
    TWVRequest request{info.requestUrl(), info.requestMethod(), KindOfRequest(info)};
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, claim, request] {
            if (*claim)
                return;
            if (TWVNetworkPolicy* policy = NetworkPolicy())
                policy->UnattributedRequest(request);
        },
        Qt::QueuedConnection);
}

void TQtWVLoader::ClaimRequest(QWebEngineUrlRequestInfo& info)
{
    if (&info == FLastRequest && FLastClaim)
        *FLastClaim = true;
    FLastRequest = nullptr;
    FLastClaim.reset();
}

TWVLoader* TQtWVEngine::Loader()
{
    return &QtLoader();
}

TQtWVLoader& TQtWVEngine::QtLoader()
{
    if (!FLoader)
        FLoader = std::make_unique<TQtWVLoader>();
    return *FLoader;
}

TWVBrowser* TQtWVEngine::NewBrowser(QObject* owner)
{
    return new TQtWVBrowser(QtLoader(), owner);
}

TWVWindowParent* TQtWVEngine::NewWindowParent(QWidget* parent)
{
    return new TWVWindowParent(parent);
}

QString TQtWVEngine::DefaultHelperProcessPath() const
{
    return TQtWVLoader::InstalledHelperPath();
}

TWVEngine& RealWVEngine()
{
    static TQtWVEngine engine;
    return engine;
}

} // namespace qtwebengine
} // namespace lv
