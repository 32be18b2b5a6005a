/*
 * Carries a conversion run, a single page or a batch, from the start options to one exit code.
 * Start leads to StartSingle or StartBatch; both take their pages from NewPage, which has
 * EngineFor make an engine on first use. FConfig, filled in the constructor, is shared by all of
 * it: page settings, request decisions and the request log work on it. The outcome arrives in End,
 * which shuts the engines down before it removes their profile folders and emits Finished.
 */
#include "app/ConversionRunner.h"

#include "app/BatchConversion.h"
#include "app/PdfConversion.h"
#include "browser/NetworkPolicy.h"
#include "core/AddressResolution.h"
#include "core/BatchJobs.h"
#include "core/BlockList.h"
#include "core/Files.h"
#include "core/Localization.h"
#include "core/Policy.h"
#include "core/RequestFilter.h"
#include "core/Strings.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace lv {

namespace {

// What the engine is given for an address the resolution completed: a local
// path becomes a file: address, anything else goes as it is.
QString EngineAddress(const QByteArray& target)
{
    if (target.startsWith('/'))
        return QUrl::fromLocalFile(DecodeUtf8(target)).toString(QUrl::FullyEncoded);
    return DecodeUtf8(target);
}

// A batch's job line on standard output, at once: a caller reads the lines
// while the batch runs.
void WriteJobLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

// A named engine is returned even if it cannot be had: chromium with an empty program stays
// chromium, and CheckJob or EngineFor then refuses it instead of converting with another engine
// unnoticed.
TConversionEngineChoice ResolveConversionEngine(TConversionEngineChoice asked, const QString& program)
{
    if (asked != TConversionEngineChoice::ecDefault)
        return asked;
    return program.isEmpty() ? TConversionEngineChoice::ecQtWebEngine : TConversionEngineChoice::ecChromium;
}

// Works from the options and the jobs text alone, before any engine exists. If the run's own
// engine is Qt WebEngine the answer is true, even when each job of a batch names chromium;
// otherwise only a job that asks for qtwebengine makes it true.
bool ConversionNeedsQtWebEngine(const TStartOptions& options, const QString& program, const QByteArray& jobsText)
{
    const TConversionEngineChoice own = ResolveConversionEngine(options.Engine, program);
    if (own == TConversionEngineChoice::ecQtWebEngine)
        return true;
    if (options.JobsSource.isEmpty())
        return false;
    for (const TBatchJob& job : ParseBatchJobs(jobsText)) {
        for (const auto& [name, value] : job.Options) {
            // Fresh options for each value, so Engine is set only if this very option set it.
            // Options that cannot be read are passed over here, since StartJob reports them when
            // the job's turn comes.
            TStartOptions jobOptions;
            QByteArray ignored;
            if (ReadJobOption(name, value, jobOptions, ignored)
                && jobOptions.Engine == TConversionEngineChoice::ecQtWebEngine)
                return true;
        }
    }
    return false;
}

TConversionRunner::TConversionRunner(const TStartOptions& options, const QByteArray& jobsText,
                                     const QString& program, QObject* parent)
    : QObject(parent), FOptions(options), FJobsText(jobsText), FProgram(program)
{
    LoadBlockList(FConfig, (ProgramFolder() + QLatin1String("libs/Blocklist.htm")).toUtf8());
    // Without a block list the ad blocker starts off. The policy and then the start switches are
    // applied after this line, so they work on the default instead of being overwritten by it.
    FConfig.AdBlockEnabled = FConfig.BlockList != nullptr;
    ApplyPolicy(ProgramPolicy(), FConfig);
    ApplyStartSwitches(options, FConfig);
    FSearchEndpoint = options.SearchEndpoint.isEmpty() ? QByteArray(DefaultSearchEndpoint) : options.SearchEndpoint;
}

TConversionRunner::~TConversionRunner()
{
    // The browsers go before the profile folder is emptied.
    FChromium.reset();
    FQtWebEngine.reset();
    // End normally releases the folder; this covers a run destroyed before it got there.
    if (FProfile.IsAcquired())
        FProfile.Release(true);
}

TRequestVerdict TConversionRunner::DecideRequest(const TWVRequest& request, TConversionPage* page)
{
    const std::uint16_t tab = page ? std::uint16_t(page->Settings().Tab) : NoTab;
    // The lv:: is needed: inside the class the plain name finds this method, which hides the free
    // function.
    const TRefusalReason reason = lv::DecideRequest(FConfig, request, tab, FConfig.Offline);
    return reason == TRefusalReason::rrNone ? TRequestVerdict::Allow() : TRequestVerdict::Refuse(reason);
}

bool TConversionRunner::AllowConnection(const TWVConnectionRequest& request)
{
    return DecideConnection(FConfig, request);
}

TConversionEngineChoice TConversionRunner::ChoiceFor(const TStartOptions& options) const
{
    // A job's options start as the run's, so its engine is its own or the run's.
    return ResolveConversionEngine(options.Engine, FProgram);
}

// Asked before a page is made, so a missing program ends the job with ecBadParameters. Found only
// later, in EngineFor, it would give a null page and be reported as ecEngineNotStarted.
bool TConversionRunner::CheckJob(const TStartOptions& options, QByteArray& error) const
{
    const bool chromium = ChoiceFor(options) == TConversionEngineChoice::ecChromium;
    if (chromium && FProgram.isEmpty()) {
        error = "engine=chromium needs chromium-headless-shell, which is not installed";
        return false;
    }
    return CheckEngineOptions(options, chromium, error);
}

// Makes each of the two engines at most once and keeps it for the run, so jobs with the same
// choice share one and a mixed batch holds both. On failure it returns null with the reason in
// error and leaves the place empty, so a later call tries again.
TConversionEngine* TConversionRunner::EngineFor(const TStartOptions& options, QByteArray& error)
{
    const bool chromium = ChoiceFor(options) == TConversionEngineChoice::ecChromium;
    // A reference to the member itself, so the assignments below store the engine for the next
    // call.
    std::unique_ptr<TConversionEngine>& engine = chromium ? FChromium : FQtWebEngine;
    if (engine)
        return engine.get();
    TConversionEngineSettings settings;
    // The engine speaks the language of the program's dialogs.
    const QByteArray language = ProgramLanguageTag();
    settings.Language = QString::fromLatin1(language);
    settings.AcceptLanguage = QString::fromLatin1(AcceptLanguageFor(language));
    settings.Offline = FConfig.Offline;
    if (!chromium) {
        // Qt WebEngine keeps a conversion's profiles in memory: nothing of
        // a page reaches the disk, and nothing needs wiping.
        engine = NewBrowserEngine(*this, settings, this);
        return engine.get();
    }
    if (FProgram.isEmpty()) {
        error = "engine=chromium needs chromium-headless-shell, which is not installed";
        return nullptr;
    }
    // Chromium keeps its profile on disk: in this run's own folder below
    // the user-data folder, wiped when the run ends (and by a later start,
    // should this one be killed). A linked or unusable user-data folder
    // gives a temporary folder instead.
    const QString userData = UserDataFolderFromEnvironment();
    if (!userData.isEmpty() && !IsLinkedFolder(userData)) {
        RemoveStaleProfileFolders(userData);
        if (FProfile.Acquire(userData))
            settings.UserDataFolder = FProfile.Path();
    }
    if (settings.UserDataFolder.isEmpty()) {
        // Kept in a member because the folder is deleted along with its QTemporaryDir and has to
        // last as long as the engine that uses it.
        FTemporaryProfile = std::make_unique<QTemporaryDir>();
        if (!FTemporaryProfile->isValid()) {
            error = "no folder for the browser's profile could be made";
            return nullptr;
        }
        settings.UserDataFolder = FTemporaryProfile->path();
    }
    engine = NewChromiumEngine(*this, FProgram, settings, this);
    return engine.get();
}

// The options only choose the engine here; JavaScript and offline mode come from the run's
// configuration. The reason for a null page is dropped, which is why StartSingle calls EngineFor
// itself first.
TConversionPage* TConversionRunner::NewPage(const TStartOptions& options)
{
    QByteArray error;
    TConversionEngine* engine = EngineFor(options, error);
    if (!engine)
        return nullptr;
    TConversionPageSettings settings;
    settings.JavaScript = !FConfig.ScriptDisabled;
    settings.Offline = FConfig.Offline;
    // Each page gets a number of its own, under which DecideRequest judges its requests and which
    // a batch writes into the job line.
    settings.Tab = NextTabNumber(FConfig);
    return engine->NewPage(settings, this);
}

// The batch asks only about jobs that got a page, so EngineFor finds their engine already made and
// starts nothing new.
std::pair<QByteArray, QByteArray> TConversionRunner::EngineOf(const TStartOptions& options)
{
    QByteArray error;
    const TConversionEngine* engine = EngineFor(options, error);
    return engine ? std::pair(engine->Name(), engine->VersionText().toUtf8()) : std::pair<QByteArray, QByteArray>();
}

// False means that nothing was loaded. The caller must then end the conversion itself, as no load
// will do it.
bool TConversionRunner::OpenAddress(TConversionPage* page, const QByteArray& text)
{
    if (!page)
        return false;
    const TAddressDecision decision = ResolveAddress(text, DefaultPathStyle, FSearchEndpoint);
    switch (decision.Action) {
    case TAddressAction::aaNavigate:
    case TAddressAction::aaSearch:
        if (decision.Target.isEmpty())
            return false;
        page->Load(EngineAddress(decision.Target));
        return true;
    case TAddressAction::aaDesktopFolder:
        page->Load(QUrl::fromLocalFile(DesktopFolder(false)).toString(QUrl::FullyEncoded));
        return true;
    case TAddressAction::aaDocumentsFolder:
        page->Load(QUrl::fromLocalFile(DocumentsFolder()).toString(QUrl::FullyEncoded));
        return true;
    default:
        return false;
    }
}

void TConversionRunner::Start()
{
    // A run can be over at once, for instance when no engine can be had. Started from the event
    // loop, it reports its end when the caller's loop is running and can be told to quit.
    QTimer::singleShot(0, this, [this] {
        if (FOptions.JobsSource.isEmpty())
            StartSingle();
        else
            StartBatch();
    });
}

void TConversionRunner::StartSingle()
{
    FConversion = new TPdfConversion(FOptions, this);
    FConversion->LogSource = &FConfig;
    // Connected before the first step that can fail, so a conversion that ends early still leads
    // to End.
    connect(FConversion, &TPdfConversion::Finished, this, &TConversionRunner::End);
    QByteArray error;
    if (!EngineFor(FOptions, error)) {
        // Why the engine cannot be had (no profile folder, say) is the reason.
        FConversion->Fail(ecEngineNotStarted, "the browser engine did not start: " + error);
        return;
    }
    TConversionPage* page = NewPage(FOptions);
    FConversion->Start(page);
    if (FConversion->IsFinished())
        return;
    QByteArray address = FOptions.StartAddress;
    if (address.isEmpty()) {
        // No address: the start page beside the program, as the window shows it.
        const QString own = ProgramFolder() + QLatin1String("StartPage.html");
        const QString shipped = ProgramFolder() + QLatin1String("libs/StartPage-Template.html");
        // StartPage.html wins over the shipped template; the path is empty only when neither
        // exists.
        const QString path = QFileInfo::exists(own) ? own : QFileInfo::exists(shipped) ? shipped : QString();
        if (path.isEmpty()) {
            FConversion->AddressRefused("no start page to convert: neither StartPage.html nor "
                                        "libs/StartPage-Template.html is beside the program");
            return;
        }
        page->Load(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        return;
    }
    if (!OpenAddress(page, address))
        FConversion->AddressRefused("the address was refused: " + address);
}

void TConversionRunner::StartBatch()
{
    FBatch = new TBatchConversion(ParseBatchJobs(FJobsText), FOptions, *this, this);
    // The log source and both connections have to be in place before Start: a batch whose jobs all
    // fail their checks sends its lines and its end from within that call.
    FBatch->LogSource = &FConfig;
    connect(FBatch, &TBatchConversion::JobLine, this, &WriteJobLine);
    connect(FBatch, &TBatchConversion::Finished, this, &TConversionRunner::End);
    FBatch->Start();
}

// A batch or a running conversion gets the stop and ends through its own Finished signal, so its
// report and log are still handled. End is called directly only when there is no batch and no
// unfinished conversion.
void TConversionRunner::Stop(int exitCode, const QByteArray& why)
{
    if (FBatch) {
        FBatch->Terminate(exitCode, why);
        return;
    }
    if (FConversion && !FConversion->IsFinished()) {
        FConversion->Abort(exitCode, why);
        return;
    }
    End(exitCode, why);
}

void TConversionRunner::End(int exitCode, const QByteArray& message)
{
    // Only the first outcome counts: a stop that comes after the run has ended changes neither
    // code nor message.
    if (FEnded)
        return;
    FEnded = true;
    // Nothing of the run is left: the browser's processes end, then its
    // profile folder is emptied and removed.
    for (TConversionEngine* engine : {FChromium.get(), FQtWebEngine.get()})
        if (engine)
            engine->Shutdown();
    if (FProfile.IsAcquired())
        FProfile.Release(true);
    FTemporaryProfile.reset();
    // Sent last, when the engines are shut down and the folders released, so a receiver may end
    // the program right away.
    emit Finished(exitCode, message);
}

} // namespace lv
