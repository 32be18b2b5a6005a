// The conversion runner on the fake engine: it owns the engine directly (no
// window, frames or tab bar), ends every conversion with its own exit code
// and one reason, and leaves an existing target alone when it fails.
#include "app/ConversionRunner.h"
#include "browser/MessageBoxes.h"
#include "fake/FakeEngine.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace lv {
namespace {

// A run that never reports Finished comes back with these defaults: code -1, no message, Done
// false.
struct TConversionResult {
    int Code = -1;
    QByteArray Message;
    bool Done = false;
};

class ConversionRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Temp.isValid());
        // Keeps data stored under the XDG data folder inside the temporary one, away from the
        // user's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(Temp.filePath(QStringLiteral("appdata"))));
        const QString helper = Temp.filePath(QStringLiteral("QtWebEngineProcess"));
        // An empty file is enough for the helper, since the fake engine stands in for the real
        // one; what counts is that the path exists. MissingEngineEndsWithThreeAndSaysWhy points to
        // a path that does not.
        QFile file(helper);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Must come before Engine() is used, which dereferences Scope.
        Scope = std::make_unique<fake::TFakeEngineScope>();
        Engine().HelperPath = helper;
        // Nothing may ask a question while no one sees the conversion.
        SetMessageBoxHook([this](const QString& text) { Boxes << text; });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it is removed before the fixture goes away.
        SetMessageBoxHook({});
        Scope.reset();
    }

    fake::TFakeWVEngine& Engine() { return Scope->Engine(); }

    // Runs one conversion from start to end and returns how it finished. The runner lives only for
    // this call, while the fake engine and its pages last for the whole test, so several runs can
    // share them.
    TConversionResult Run(const QString& url, const QString& target, int loadTimeoutMs = 2000)
    {
        TStartOptions options;
        options.OutputMode = omPdfHidden;
        options.ShowWindowAtStart = false;
        options.PdfCommand = true;
        options.StartAddress = url.toUtf8();
        options.OutputFile = target.toUtf8();
        options.GivenOutputFile = target.toUtf8();
        options.LoadTimeoutMs = loadTimeoutMs;
        options.PdfTimeoutMs = 2000;
        // Declared before the runner, so it outlives the callback that writes to it by reference.
        TConversionResult result;
        TConversionRunner runner(options, {}, {});
        // Connected before Start(), so an end reported during Start() itself is not missed.
        QObject::connect(&runner, &TConversionRunner::Finished, [&result](int code, const QByteArray& message) {
            result = {code, message, true};
        });
        runner.Start();
        // The default limits add up to 4000 ms, below the 5000 ms waited here, so the runner's own
        // timeout can report first. EXPECT is used because ASSERT cannot return from a function
        // with a result.
        EXPECT_TRUE(test::WaitFor([&] { return result.Done; }, 5000));
        return result;
    }

    QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so comparing with the old bytes also fails
        // if the target was deleted.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir Temp;
    std::unique_ptr<fake::TFakeEngineScope> Scope;
    QStringList Boxes;
};

TEST_F(ConversionRunnerTest, WritesThePdfAndEndsWithZero)
{
    Engine().AddPage(QStringLiteral("https://doc.test/"), fake::TFakePage{200, QStringLiteral("Doc"), QStringLiteral("Inhalt"), {}});
    const QString target = Temp.filePath(QStringLiteral("doc.pdf"));
    const TConversionResult r = Run(QStringLiteral("https://doc.test/"), target);
    EXPECT_EQ(r.Code, ecOk) << r.Message.toStdString();
    EXPECT_TRUE(r.Message.isEmpty());
    EXPECT_TRUE(ReadAll(target).contains("Inhalt"));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ConversionRunnerTest, FailuresEndWithTheirOwnCodesAndLeaveTheTargetAlone)
{
    Engine().AddPage(QStringLiteral("https://missing.test/"), fake::TFakePage{404, QStringLiteral("Not found"), {}, {}});
    Engine().AddPage(QStringLiteral("https://ok.test/"), fake::TFakePage{200, QStringLiteral("Ok"), QStringLiteral("x"), {}});
    const QString target = Temp.filePath(QStringLiteral("old.pdf"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old bytes");
    old.close();

    // Prepare sets the fake engine's switches for the case; Says is a part of the message that
    // tells this failure from others with the same code.
    struct TCase {
        QString Url;
        std::function<void()> Prepare;
        int Code;
        const char* Says;
    };
    // Three cases share ecLoadFailed and differ by message alone. The third address holds a
    // control character; its literal is split because \x01b would be read as a single hex escape.
    const QList<TCase> cases = {
        {QStringLiteral("https://missing.test/"), [] {}, ecLoadFailed, "HTTP status 404"},
        {QStringLiteral("https://unknown.test/"), [] {}, ecLoadFailed, "could not be loaded"},
        {QStringLiteral("a\x01" "b"), [] {}, ecLoadFailed, "refused"},
        {QStringLiteral("https://ok.test/"), [this] { Engine().HoldCompletions = true; }, ecTimeOut, "loadTimeout"},
        {QStringLiteral("https://ok.test/"), [this] { Engine().PdfFails = true; }, ecPdfFailed, "no PDF"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Url.toStdString());
        // The engine is shared by the cases, so a switch set by one would otherwise decide the
        // outcome of the next.
        Engine().HoldCompletions = false;
        Engine().PdfFails = false;
        c.Prepare();
        // The short load limit lets the case with held completions run into its timeout after 300
        // ms.
        const TConversionResult r = Run(c.Url, target, 300);
        EXPECT_EQ(r.Code, c.Code) << r.Message.toStdString();
        EXPECT_TRUE(r.Message.contains(c.Says)) << r.Message.toStdString();
        EXPECT_EQ(ReadAll(target), QByteArray("old bytes"));
        // Holding is switched off before Flush(), so the timed-out case does not leave the engine
        // holding for the next runner.
        Engine().HoldCompletions = false;
        Engine().Flush();
    }
}

TEST_F(ConversionRunnerTest, UnwritableTarget)
{
    Engine().AddPage(QStringLiteral("https://ok.test/"), fake::TFakePage{200, QStringLiteral("Ok"), QStringLiteral("x"), {}});
    // The folder "gone" does not exist. The page itself is known to the engine, so the target is
    // the one thing that can fail.
    const QString target = Temp.filePath(QStringLiteral("gone/out.pdf"));
    const TConversionResult r = Run(QStringLiteral("https://ok.test/"), target);
    EXPECT_EQ(r.Code, ecNotWritable) << r.Message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(ConversionRunnerTest, MissingEngineEndsWithThreeAndSaysWhy)
{
    Engine().HelperPath = Temp.filePath(QStringLiteral("gone/QtWebEngineProcess"));
    const TConversionResult r = Run(QStringLiteral("https://ok.test/"), Temp.filePath(QStringLiteral("x.pdf")));
    // The engine is reported through the code and message alone; the empty Boxes below shows that
    // no message box was tried.
    EXPECT_EQ(r.Code, ecEngineNotStarted);
    EXPECT_TRUE(r.Message.contains("File missing")) << r.Message.toStdString();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ConversionRunnerTest, NoStartPageIsNoDocument)
{
    const TConversionResult r = Run(QString(), Temp.filePath(QStringLiteral("x.pdf")));
    // An empty address shares its code with a failed load, so the message has to tell them apart.
    EXPECT_EQ(r.Code, ecLoadFailed);
    EXPECT_TRUE(r.Message.contains("no start page")) << r.Message.toStdString();
}

} // namespace
} // namespace lv
