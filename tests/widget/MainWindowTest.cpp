// The main window on the fake engine: menus, commands, keys, placement,
// exports, start page, address resolution and the hidden conversion.
#include "app/BatchConversion.h"
#include "app/MainWindow.h"
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "core/AddressResolution.h"
#include "core/ExportNames.h"
#include "core/Files.h"
#include "core/RequestLog.h"
#include "core/Strings.h"
#include "ui/FrameBase.h"
#include "ui/FileDialogs.h"
#include "ui/TabBarFrame.h"
#include "ui/TextPanel.h"
#include "ui/WebViewFrame.h"
#include "ui/RepaintHold.h"

#include "core/Parameters.h"
#include "engine/EngineLoader.h"
#include "fake/FakeEngine.h"

#include "support/WaitFor.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QDropEvent>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <functional>
#include <cerrno>
#include <cstring>
#include <memory>

namespace lv {
namespace {

using fake::TFakePage;
using fake::TFakeWVBrowser;

// Gives the helper in the test namespace a default limit of 3000 ms, so most tests pass just a
// condition. The result says whether the condition came true in time; wrap it in ASSERT_TRUE where
// the next lines would otherwise work on a state that was never reached.
bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    return test::WaitFor(done, ms);
}

// Waits on a condition that cannot come true, so the full time passes while queued work gets its
// chance to run. It serves two purposes: letting layout settle before geometry is read, and giving
// something that must not happen enough time to happen. Its result is dropped on purpose, since it
// is a time-out each time.
void Pump(int ms)
{
    WaitFor([] { return false; }, ms);
}

// The window with the machine replaced: dialogs answer from a list, beeps
// and second processes are counted, the screen is a fixed 1920 x 1080.
class TTestForm1 : public TMainWindow {
public:
    // Consumed from the front by RunFileDialog, one entry per dialog, so a test lists the answers
    // in the order in which the commands ask. An answer left over is handed to the next dialog,
    // whichever command opens it.
    QStringList Answers;        // next dialog answers, first first; none = cancel
    // Grows by one for each dialog, cancelled ones included, so indexes count dialogs and not
    // saved files. A test that wants to start counting again clears it.
    QStringList Proposed;       // file name each dialog proposed
    int Beeps = 0;
    int SecondInstances = 0;
    QRect Screen{0, 0, 1920, 1080};
    // The work area is 40 px lower than Screen, as if a panel took that strip. It is a plain
    // member, so a test can move it, for example to x = 1920 to act out a primary monitor that
    // stands to the right of another.
    QRect WorkArea{0, 0, 1920, 1040};

    QStringList Folders;        // folder each dialog started in
    // Stands in for showing the dialog. Name and folder are recorded before the answer is taken,
    // so a cancelled dialog leaves its trace too. The null string for an empty list is what the
    // window sees when the user cancels.
    QString RunFileDialog(QFileDialog* Dialog) override
    {
        // value(0) yields an empty string when the dialog has no selection, so a folder or open
        // dialog without a proposal records an empty name instead of reading past the end of the
        // list.
        Proposed << QFileInfo(Dialog->selectedFiles().value(0)).fileName();
        Folders << Dialog->directory().absolutePath();
        return Answers.isEmpty() ? QString() : Answers.takeFirst();
    }
    void Beep() override { ++Beeps; }
    // Counts the request and reports success without starting a process. Tests that look at what a
    // new process would be told read SecondInstanceParameters instead.
    bool StartSecondInstance() override
    {
        ++SecondInstances;
        return true;
    }
    // This and PrimaryWorkArea replace the real screen, so the expected window bounds can be
    // written as fixed numbers that hold on any machine and under the offscreen platform.
    QRect PrimaryScreenRect() const override { return Screen; }
    QRect PrimaryWorkArea() const override { return WorkArea; }
};

// Builds one window on the fake engine for each test, with data, program folder and engine helper
// inside a temporary folder. Tests drive the window through its command handlers, through real Qt
// key events or through keys raised by the fake page, and read the outcome from the recorded calls
// of the fake browser and from the message shown.
class MainWindowUiTest : public ::testing::Test {
protected:
    // The order matters: the data folder variable, the engine helper and the message box hook are
    // in place before the window is constructed, because construction and the first browser may
    // already look at them. An ASSERT that fails here ends the set-up, and the test body is then
    // not run.
    void SetUp() override
    {
        ASSERT_TRUE(Temp.isValid());
        // Points the user data at the temporary folder, so a test run neither reads nor changes
        // the data of the person running it. It has to precede the window's construction.
        qputenv("XDG_DATA_HOME", QFile::encodeName(Temp.filePath(QStringLiteral("appdata"))));
        Helper = Temp.filePath(QStringLiteral("QtWebEngineProcess"));
        QFile helper(Helper);
        // An empty file is enough, since the fake engine starts no helper process. What counts is
        // that the path exists: the tests for a missing helper point HelperPath at a folder that
        // does not exist and expect the "File missing" message.
        ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
        helper.close();
        Engine().HelperPath = Helper;
        ProgramDir = Temp.filePath(QStringLiteral("program")) + QLatin1Char('/');
        // Tests write Blocklist.htm and the start page template into libs. Opening a QFile for
        // writing does not create folders, so the folder is made here; mkpath creates the program
        // folder along the way.
        ASSERT_TRUE(QDir().mkpath(ProgramDir + QLatin1String("libs")));
        // The hook captures this fixture, so it must be removed again before the fixture goes;
        // TearDown does that after the window is gone, so a box raised while the window closes
        // still lands in the list.
        SetMessageBoxHook([this](const QString& text) { Boxes << text; });
        // The PDF save dialog is reached through free functions and not through the window, so it
        // can outlive a window. Freeing it before and after each test keeps folder, name and
        // filters of one test out of the next.
        FreePdfSaveDialog();
        Form = std::make_unique<TTestForm1>();
        // Set after construction, so whatever the constructor looked up came from the test
        // program's own folder. A test that needs files from ProgramDir at creation time, such as
        // the block list, calls FormCreate again.
        Form->ProgramFolderPath = ProgramDir;
        // Start-up is tested on its own; elsewhere it would open a page of its own.
        Form->StartUpDone = true;
        // Shown last, when StartUpDone is already set. Shown earlier, the window's activation
        // could run the start-up and add a navigation that the tests' counts do not expect.
        Form->show();
    }

    // The window goes first, while the engine scope, the temporary folder and the message hook
    // still exist, because its tabs use them as they are freed. The hook and the shared dialog can
    // only be released once nothing can call them any more.
    void TearDown() override
    {
        Form.reset();
        SetMessageBoxHook({});
        FreePdfSaveDialog();
    }

    fake::TFakeWVEngine& Engine() { return Scope.Engine(); }
    // Null when there is no tab yet or when the active frame is of another class. Tests that
    // dereference the result first make a frame with EnsureBrowser or OpenPage.
    TWebViewFrame* Frame() const { return qobject_cast<TWebViewFrame*>(Form->ActiveBrowserFrame()); }
    // The static_cast rests on Scope, under which the fake engine makes the browsers; with a real
    // engine it would be wrong. The result is null both without a frame and with a frame whose
    // browser has not been started, and it follows the active tab, so a test keeps a copy before
    // it switches tabs.
    TFakeWVBrowser* Browser() const
    {
        TWebViewFrame* frame = Frame();
        return frame ? static_cast<TFakeWVBrowser*>(frame->Browser()) : nullptr;
    }
    // Zero stands for a window that has no tab bar yet. The bar is made with the first frame, and
    // several tests check that a command without a browser leaves TabBar null.
    int TabCount() const { return Form->TabBar ? Form->TabBar->TabCount() : 0; }
    // A key the active page hands over; what it runs has run on return.
    bool PageKey(TWVKeyEventKind Kind, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        // Returns whether the window took the key; false means that the page keeps it. The browser
        // is asked once and not touched after processEvents, because the key may have closed the
        // tab that it belongs to.
        const bool handled = Browser()->RaiseKey(Kind, Key, Modifiers);
        QCoreApplication::processEvents();
        return handled;
    }

    // The message the user sees now: the window's own, else the frame's.
    QByteArray Message() const
    {
        // isHidden tells whether the panel itself was hidden, whatever the state of the windows
        // around it, which isVisible would mix in. The window's panel is looked at first; the
        // frame's counts only when the window shows none.
        if (Form->MessagePanel && !Form->MessagePanel->isHidden())
            return Form->MessagePanel->MessageText;
        TWebViewFrame* frame = Frame();
        if (frame && frame->MessagePanel && !frame->MessagePanel->isHidden())
            return frame->MessagePanel->MessageText;
        // Empty means that no message is on show. Tests use this both to wait for a message to
        // appear and to wait for a confirmation to go away.
        return {};
    }

    // A running browser in the active tab, showing the page added for uri.
    void OpenPageAsAdded(const QString& uri)
    {
        // An ASSERT inside a void helper leaves the helper alone, not the test that called it. The
        // failure is still recorded, but the test goes on with its next line.
        ASSERT_TRUE(Form->EnsureBrowser());
        ASSERT_TRUE(Frame()->Navigate(uri.toUtf8()));
        // Both conditions are needed. State and address can still belong to the page before, so
        // the state is accepted only together with the address of the page asked for. The address
        // is compared byte for byte, so uri must be written in the form that the frame reports.
        ASSERT_TRUE(WaitFor([&] { return Frame()->NavigationState == 2 && Frame()->Address == uri.toUtf8(); }));
        Pump(20);
    }

    // A running browser in the active tab, showing uri with title.
    void OpenPage(const QString& uri, const QString& title = QStringLiteral("Seite"))
    {
        // Registers the page with status 200 and the body "Text", replacing nothing else of the
        // engine's set-up. A test that needs its own body or subrequests adds the page itself and
        // calls OpenPageAsAdded.
        Engine().AddPage(uri, TFakePage{200, title, QStringLiteral("Text"), {}});
        ASSERT_TRUE(Form->EnsureBrowser());
        // Taken after EnsureBrowser, since before it there may be no browser to count for. The
        // comparison below proves that the call reached the engine, even when the tab already
        // showed the same address and the wait is fulfilled at once.
        const int before = Browser()->Navigations.size();
        ASSERT_TRUE(Frame()->Navigate(uri.toUtf8()));
        // The expected address goes through QUrl, so a uri with blanks or umlauts is compared in
        // its encoded form, which is how the frame reports it.
        ASSERT_TRUE(WaitFor([&] { return Frame()->Address == QUrl(uri).toString(QUrl::FullyEncoded).toUtf8(); }));
        ASSERT_GT(Browser()->Navigations.size(), before);
        Pump(20);
    }

    // Uses EXPECT because ASSERT needs a function that returns nothing. The QFile closes when it
    // goes out of scope, so the content is on disk by the time the caller has the path.
    QString WriteFile(const QString& name, const QByteArray& content)
    {
        const QString path = Temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Declared first and therefore destroyed last, so the fake engine outlives the window and its
    // browsers even if a test ends early.
    fake::TFakeEngineScope Scope;
    QTemporaryDir Temp;
    QString Helper;
    QString ProgramDir;
    QStringList Boxes;
    std::unique_ptr<TTestForm1> Form;
};

// ---------------------------------------------------------------- command line

struct TModeCase {
    // Arguments as the process would get them, without the program's name. Display tells
    // ReadStartOptions whether a screen is available; Ok and Mode are what it must return and set.
    // Mode is checked for refused lines too.
    QList<QByteArray> Arguments;
    bool Display;
    bool Ok;
    int Mode;
};

// Checks which of the three output modes a command line leads to, with and without a display, and
// then how single values are read. Mode and verdict are separate: a line can be refused although
// its mode is known.
TEST(StartOptions, ModeFromTheCommandLine)
{
    // The rows show that a name may have a leading dash or slash, "=" or ":" and any case. The
    // target decides between the two PDF modes, not the command: saveaspdf with /out/doc.pdf runs
    // hidden, while the relative out.pdf asks with a dialog. The dialog needs a display, so that
    // same line passes with one and is refused without, its mode being omPdfWithDialog both times.
    const QList<TModeCase> cases = {
        {{}, true, true, omInteractive},
        {{"cmd=SaveToPdf", "url=a.test", "toFile=/out/doc.pdf"}, true, true, omPdfHidden},
        {{"-CMD:saveaspdf", "-url:a.test", "/toFile=/out/doc.pdf"}, false, true, omPdfHidden},
        {{"cmd=pdf", "toFile=/out/doc.pdf"}, true, false, omInteractive},
        {{"cmd=saveaspdf", "url=a.test", "toFile=out.pdf"}, true, true, omPdfWithDialog},
        {{"cmd=saveaspdf", "url=a.test", "toFile=out.pdf"}, false, false, omPdfWithDialog},
        {{"cmd=savetopdf", "url=a.test"}, false, false, omPdfWithDialog},
        {{"toFile=out.pdf"}, false, true, omInteractive},
        // Any name Linux accepts, and every byte up to 32 trimmed away.
        {{"cmd=savetopdf", "url=a.test", "toFile=/out/a|b.pdf"}, false, true, omPdfHidden},
        {{"cmd=savetopdf", "url=a.test", "toFile=/mnt/smb-share:server=x/a:b.pdf"}, false, true, omPdfHidden},
        {{"cmd=savetopdf\x01", "url=a.test", "toFile=/out/doc.pdf\x1f"}, false, true, omPdfHidden},
        // Bytes that are no UTF-8 would name another file: refused.
        {{"cmd=savetopdf", "url=a.test", "toFile=/out/\xff\xfe.pdf"}, true, false, omInteractive},
        {{"cmd=savetopdf", "url=a.test", "toFile=/out/\xc3.pdf"}, false, false, omInteractive},
    };
    for (const TModeCase& c : cases) {
        SCOPED_TRACE(QByteArray(c.Arguments.join(' ') + (c.Display ? " (display)" : "")).toStdString());
        TStartOptions options;
        QByteArray error;
        EXPECT_EQ(ReadStartOptions(TPgmParams(c.Arguments), c.Display, options, error), c.Ok);
        EXPECT_EQ(options.OutputMode, c.Mode);
        // The window is left out at the start in just one mode, the hidden conversion. Interactive
        // use and the mode with a save dialog both show it, and so do options left at their
        // defaults after a refusal.
        EXPECT_EQ(options.ShowWindowAtStart, c.Mode != omPdfHidden);
        // A refusal comes with a text and an accepted line with none, so a caller may test either.
        // The mode of a refused line is no sign of success.
        EXPECT_EQ(error.isEmpty(), c.Ok) << error.toStdString();
    }

    TStartOptions options;
    QByteArray error;
    // Trimming and units in one line: the address loses its blanks, 2.5 without a unit is seconds
    // and gives 2500, 750ms is taken as it is, and settle accepts 0. The slash at the end of the
    // search endpoint is dropped, so a path can be appended to it without doubling the slash.
    ASSERT_TRUE(ReadStartOptions(TPgmParams({"url=  example.test  ", "loadTimeout=2.5", "pdfTimeout=750ms",
                                             "settle=0", "searchEndpoint=http://127.0.0.1:8080/"}),
                                 false, options, error));
    EXPECT_EQ(options.StartAddress, QByteArray("example.test"));
    EXPECT_EQ(options.LoadTimeoutMs, 2500);
    EXPECT_EQ(options.PdfTimeoutMs, 750);
    EXPECT_EQ(options.SettleMs, 0);
    EXPECT_EQ(options.SearchEndpoint, QByteArray("http://127.0.0.1:8080"));

    // The trimmed bytes are 0x01 behind the command and 0x02 and 0x1f around the target. The tail
    // of the target is 0x7f 0x1f: 0x1f goes, then 0x7f (127) stops the trimming and stays part of
    // the file name.
    ASSERT_TRUE(ReadStartOptions(TPgmParams({"cmd=savetopdf\x01", "url=a.test", "toFile=\x02/tmp/a:b.pdf\x7f\x1f"}), false,
                                 options, error));
    EXPECT_EQ(options.Command, QByteArray("savetopdf"));
    EXPECT_EQ(options.OutputFile, QByteArray("/tmp/a:b.pdf\x7f")) << "DEL is above 32 and stays";
}

// A conversion runs without anyone watching, so a mistyped or repeated parameter has to stop it
// with a reason. The same mistakes are tolerated for the browsing window, apart from an unknown
// command.
TEST(StartOptions, ConversionRefusesWhatItDoesNotKnow)
{
    struct TCase {
        QList<QByteArray> Arguments;
        const char* Says; // empty: accepted
    };
    const QByteArray to = "toFile=/out/doc.pdf";
    // One leading dash or slash is taken off a parameter before its name is compared. That is why
    // --url=a.test is reported as "-url" and the stray path /tmp/page.html as "tmp/page.html".
    // Repeats are found by name whatever the spelling, as the pair toFile= and -toFile: shows, and
    // a repeated cmd is refused even if both values are valid commands.
    const QList<TCase> cases = {
        {{"cmd=savetopdf", "url=a.test", to}, ""},
        {{"cmd=savetopdf", "URL=a.test", "-TOFILE:/out/doc.pdf", "loadtimeout=3"}, ""},
        {{"cmd=savetopdf", "--url=a.test", to}, "unknown parameter \"-url\""},
        {{"cmd=savetopdf", "ulr=a.test", to}, "unknown parameter \"ulr\""},
        {{"cmd=savetopdf", "url=a.test", to, "/tmp/page.html"}, "unknown parameter \"tmp/page.html\""},
        {{"cmd=savetopdf", to}, "url is missing"},
        {{"cmd=savetopdf", "url=", to}, "url is empty"},
        {{"cmd=savetopdf", "url=  ", to}, "url is empty"},
        {{"cmd=savetopdf", "url", to}, "url is empty"},
        {{"cmd=savetopdf", "url=a.test", "url=b.test", to}, "url is given twice"},
        {{"cmd=savetopdf", "url=a.test", to, "-toFile:/out/b.pdf"}, "toFile is given twice"},
        {{"cmd=savetopdf", "cmd=saveaspdf", "url=a.test", to}, "cmd is given twice"},
        {{"cmd=savetopdfx", "url=a.test", to}, "unknown command cmd=savetopdfx"},
        // The window stays lenient, but not about the command.
        {{"url=a.test", "--whatever", "url=b.test"}, ""},
        {{"cmd=", "url=a.test"}, "unknown command cmd="},
        {{"cmd=print"}, "unknown command cmd=print"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        TStartOptions options;
        QByteArray error;
        const bool ok = ReadStartOptions(TPgmParams(c.Arguments), false, options, error);
        EXPECT_EQ(ok, *c.Says == 0);
        EXPECT_TRUE(error.contains(c.Says)) << error.toStdString();
        // The text must fit on one line, whatever the arguments contained, so that it can be
        // printed as a single error line.
        EXPECT_FALSE(error.contains('\n'));
    }
}

// Covers the parser on its own and then the limits that single parameters set on top of it.
// ParseDuration answers by its return value and writes milliseconds into its second argument.
TEST(StartOptions, DurationsAndWrongValues)
{
    // Without a unit the number is seconds, so 2.5 gives 2.5 * 1000 = 2500. The units are s and
    // ms, and blanks around the whole text are ignored.
    const QList<QPair<QByteArray, int>> good = {{"60", 60000}, {"2.5", 2500}, {"30s", 30000},
                                                {"500ms", 500}, {" 1 ", 1000}, {"0", 0}};
    for (const auto& [text, ms] : good) {
        // Starts at -1, which is none of the expected results, so a parser that reports success
        // without writing the value fails the next comparison.
        int value = -1;
        EXPECT_TRUE(ParseDuration(text, value)) << text.toStdString();
        EXPECT_EQ(value, ms) << text.toStdString();
    }
    // Refused are signs, exponents, hexadecimal, a unit without a number and a second point. A
    // blank is allowed around the text but not between number and unit, so " 1 " passes and "1 s"
    // does not. 90000 seconds is refused for its size: a day has 86400.
    for (const QByteArray text : {"", "-1", "abc", "1e3", "ms", "1 s", "90000", "0x10", "1.2.3"}) {
        int value = -1;
        EXPECT_FALSE(ParseDuration(text, value)) << text.toStdString();
    }
    int value = 0;
    EXPECT_FALSE(ParseDuration("86401", value)); // over a day
    // Zero is a valid duration for the parser and for settle, but loadTimeout=0 is refused, so the
    // lower limit belongs to the parameter. A search endpoint needs http or https, a host and no
    // path, since the program appends its own path to it.
    for (const QByteArray arg : {"loadTimeout=0", "pdfTimeout=x", "settle=-1", "searchEndpoint=ftp://x",
                                 "searchEndpoint=https://", "searchEndpoint=https://h/path"}) {
        TStartOptions options;
        QByteArray error;
        EXPECT_FALSE(ReadStartOptions(TPgmParams({arg}), true, options, error)) << arg.toStdString();
    }
}

// The three switches have three states: off, on and not mentioned. The third has to stay apart, so
// that the window can keep its own default for a switch that the command line does not name.
TEST(StartOptions, WindowSwitches)
{
    struct TCase {
        QList<QByteArray> Arguments;
        bool Ok;
        // 0 and 1 are the values given on the command line and -1 means that the parameter was
        // absent. The rows that are refused also carry -1, but the loop does not compare their
        // values.
        int Online, JavaScript, AdBlock;
    };
    // Blanks around a value are trimmed, so "online= 0 " is off. A word, a number other than 0 and
    // 1, a missing value and a bare name are refused and not taken as a default, since a typing
    // error in online=0 must not lead to a window that is online.
    const QList<TCase> cases = {
        {{}, true, -1, -1, -1},
        {{"online=0"}, true, 0, -1, -1},
        {{"ONLINE=1", "javascript=0", "-adblock:0"}, true, 1, 0, 0},
        {{"online= 0 ", "javascript=1", "adblock=1"}, true, 0, 1, 1},
        {{"online=no"}, false, -1, -1, -1},
        {{"javascript="}, false, -1, -1, -1},
        {{"adblock=2"}, false, -1, -1, -1},
        {{"online"}, false, -1, -1, -1},
        // A conversion takes them too (an administrator may run it offline).
        {{"cmd=savetopdf", "url=a.test", "toFile=/out/a.pdf", "online=0"}, true, 0, -1, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        TStartOptions options;
        QByteArray error;
        // ASSERT ends the whole test at the first wrong verdict, because the checks after it
        // depend on which of the two kinds of row this is.
        ASSERT_EQ(ReadStartOptions(TPgmParams(c.Arguments), true, options, error), c.Ok) << error.toStdString();
        if (!c.Ok) {
            EXPECT_TRUE(error.contains("must be 0 or 1")) << error.toStdString();
            // After a refusal the options are not meant to be used, so only the wording of the
            // error is checked for these rows.
            continue;
        }
        EXPECT_EQ(options.Online, c.Online);
        EXPECT_EQ(options.JavaScript, c.JavaScript);
        EXPECT_EQ(options.AdBlock, c.AdBlock);
    }
}

TEST(StartOptions, UserDataFolder)
{
    // The first folder is the base if it is given; otherwise .local/share below the second one is
    // used, as the XDG rules have it. A slash at the end of the base is not doubled, and the
    // result ends with one, so file names can be appended directly.
    EXPECT_EQ(UserDataFolderFor(QStringLiteral("/x"), QStringLiteral("/h")),
              QStringLiteral("/x/Bruvo Lanternview/WebView-UserData/"));
    EXPECT_EQ(UserDataFolderFor(QStringLiteral("/x/"), QStringLiteral("/h")),
              QStringLiteral("/x/Bruvo Lanternview/WebView-UserData/"));
    EXPECT_EQ(UserDataFolderFor({}, QStringLiteral("/h")),
              QStringLiteral("/h/.local/share/Bruvo Lanternview/WebView-UserData/"));
    // With neither folder known there is no sensible place, and the function says so with an empty
    // result instead of building a path from the root.
    EXPECT_EQ(UserDataFolderFor({}, {}), QString());
}

// One options object is changed step by step. In window mode the display decides; in hidden mode
// the display is not needed and the target's folder has to be writable.
TEST(StartOptions, WindowNeedsADisplayAndTheConversionAWritableTarget)
{
    QTemporaryDir temp;
    TStartOptions options;
    QByteArray error;
    EXPECT_EQ(CheckStartConditions(options, false, error), ecNoDisplay);
    EXPECT_EQ(CheckStartConditions(options, true, error), ecOk);

    // Both fields are set by hand here, as ReadStartOptions would set them together for a
    // conversion.
    options.OutputMode = omPdfHidden;
    options.ShowWindowAtStart = false;
    options.OutputFile = temp.filePath(QStringLiteral("ok.pdf")).toUtf8();
    EXPECT_EQ(CheckStartConditions(options, false, error), ecOk) << error.toStdString();
    // The parent folder does not exist. It is reported before any page is loaded and is not
    // created on the way.
    options.OutputFile = temp.filePath(QStringLiteral("missing/ok.pdf")).toUtf8();
    EXPECT_EQ(CheckStartConditions(options, false, error), ecNotWritable);
    // The target is an existing folder. It is writable itself, but no file can be written under
    // that name, so it gets the same code as a missing folder.
    options.OutputFile = temp.path().toUtf8();
    EXPECT_EQ(CheckStartConditions(options, false, error), ecNotWritable);
}

// A batch's JSON line gives back each job's address, target and reason as
// the job had them, also to a reader (such as Qt's) that would drop a raw
// U+FEFF at a string's start; controls stay off the terminal.
TEST(BatchConversion, JobLinesKeepEveryCharacterOfTheJob)
{
    // The three UTF-8 bytes of U+FEFF. They are placed at the start of the address and of the
    // reason and in the middle of the target, so both positions are covered.
    const QByteArray bom = "\xEF\xBB\xBF";
    // The arguments come back as url, toFile, exit 4, ms 12, reason and tab 2 in the checks below.
    // The target also holds a backslash and a quotation mark, the two printable characters that
    // JSON must escape.
    const QByteArray line = TBatchConversion::JsonLine(3, bom + "http://a.test/", "/tmp/" + bom + "x\\\".pdf", 4,
                                                       12, bom + "HTTP 404\n\x1b[2J", 2);
    QJsonParseError parseError{};
    const QJsonObject job = QJsonDocument::fromJson(line, &parseError).object();
    // ASSERT, because after a parse error the object would be empty and each of the comparisons
    // below would fail without telling why.
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << line.toStdString();
    EXPECT_EQ(job.value(u"url").toString(), QStringLiteral("\uFEFFhttp://a.test/"));
    EXPECT_EQ(job.value(u"toFile").toString(), QStringLiteral("/tmp/\uFEFFx\\\".pdf"));
    EXPECT_EQ(job.value(u"reason").toString(), QStringLiteral("\uFEFFHTTP 404\n\x1b[2J"));
    EXPECT_EQ(job.value(u"exit").toInt(), 4);
    EXPECT_EQ(job.value(u"ms").toInt(), 12);
    EXPECT_EQ(job.value(u"tab").toInt(), 2);
    // Going byte by byte proves that the newline and the 0x1b from the reason left as escapes, so
    // a job stays on one line and cannot steer the terminal. The cast in the check is needed where
    // char is signed: the byte 0xEF would otherwise be negative and count as smaller than 0x20.
    for (const char c : line)
        EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line.toStdString();
}

// ---------------------------------------------------------------- menus

struct TMenuEntry {
    const char* Caption; // "-" for a separator
    // An empty sequence stands for an entry without a shortcut. It is compared as well, so a
    // shortcut added by accident is noticed.
    QKeySequence Shortcut;
    bool Checkable;
};

// Compares the whole menu bar by position: order, captions, shortcuts and check marks. A new,
// moved or renamed entry therefore needs a matching change in the table. The second half checks a
// rule that holds for any captions.
TEST_F(MainWindowUiTest, MenusHaveTheirCaptionsShortcutsAndCheckMarks)
{
    const QKeySequence none;
    // The & in a caption marks the access letter, which a user presses to reach the entry. The
    // captions hold umlauts as UTF-8 bytes, so they are read with fromUtf8 and not as Latin-1.
    const QList<QPair<QString, QList<TMenuEntry>>> expected = {
        {QStringLiteral("Dat&ei"),
         {{"Datei ö&ffnen ...", QKeySequence(Qt::CTRL | Qt::Key_O), false},
          {"&Lokalen Ordner-Inhalt auflisten ...", none, false},
          {"-", none, false},
          {"&Drucken ...", QKeySequence(Qt::CTRL | Qt::Key_P), false},
          {"&PDF speichern unter ...", none, false},
          {"&Screenshot speichern unter ...", none, false},
          {"&HTML speichern unter ...", none, false},
          {"-", none, false},
          {"Programm &beenden", none, false}}},
        {QStringLiteral("&Seite"),
         {{"&Zurück", QKeySequence(Qt::ALT | Qt::Key_Left), false},
          {"&Vorwärts", QKeySequence(Qt::ALT | Qt::Key_Right), false},
          {"&Neu laden", QKeySequence(Qt::Key_F5), false},
          {"Ohne &Cache neu laden", QKeySequence(Qt::CTRL | Qt::Key_F5), false},
          {"Laden a&bbrechen", QKeySequence(Qt::Key_Escape), false},
          {"&Startseite", QKeySequence(Qt::ALT | Qt::Key_Home), false},
          {"-", none, false},
          {"&Auf der Seite suchen ...", QKeySequence(Qt::CTRL | Qt::Key_F), false},
          {"-", none, false},
          {"Ver&größern", QKeySequence(Qt::CTRL | Qt::Key_Plus), false},
          {"Ver&kleinern", QKeySequence(Qt::CTRL | Qt::Key_Minus), false},
          {"&Originalgröße", QKeySequence(Qt::CTRL | Qt::Key_0), false}}},
        {QStringLiteral("&Browser"),
         {{"Navigationsbereich &sichtbar", none, true},
          {"in &Adressfeld springen", QKeySequence(Qt::CTRL | Qt::Key_L), false},
          {"-", none, false},
          {"&Verlauf aufrufen", none, false},
          {"Screenshot in &Zwischenablage kopieren", none, false},
          {"-", none, false},
          {"&Online-Zugriff zulassen", none, true},
          {"&JavaScript zulassen", none, true},
          {"Bearbeitungs&modus", none, true},
          {"-", none, false},
          {"Alle &Cookies löschen", none, false},
          {"Cac&he löschen", none, false},
          {"-", none, false},
          {"Tab sch&ließen", QKeySequence(Qt::CTRL | Qt::Key_W), false},
          {"Neuer &Tab", QKeySequence(Qt::CTRL | Qt::Key_T), false},
          {"Geschlossenen Tab &wieder öffnen", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), false},
          {"Neues &Fenster", QKeySequence(Qt::CTRL | Qt::Key_N), false},
          {"-", none, false},
          {"Verzeichnis: &Desktop", none, false},
          {"Verzeichnis: Dok&umente", none, false}}},
        {QStringLiteral("S&pezial"),
         {{"&Log anzeigen", none, false},
          {"Log l&öschen", none, false},
          {"Log &exportieren ...", none, false},
          {"&Werbe-Blocker", none, true}}},
        {QStringLiteral("&Fenster"),
         {{"&Vollbild", QKeySequence(Qt::Key_F11), true},
          {"Bildschirmhälfte &links", none, false},
          {"Bildschirmhälfte &rechts", none, false},
          {"Bild&mitte", none, false},
          {"-", none, false},
          {"&Nächster Tab", QKeySequence(Qt::CTRL | Qt::Key_Tab), false},
          {"Vor&heriger Tab", QKeySequence(Qt::CTRL | Qt::Key_PageUp), false}}},
        {QStringLiteral("&Info"),
         {{"&Info zum Programm", QKeySequence(Qt::Key_F1), false},
          {"&Lizenzbedingungen der Browser-Engine", none, false},
          {"&Richtlinien", none, false}}},
    };
    const QList<QAction*> tops = Form->menuBar()->actions();
    ASSERT_EQ(tops.size(), expected.size());
    for (int m = 0; m < tops.size(); ++m) {
        EXPECT_EQ(tops[m]->text(), expected[m].first);
        const QList<QAction*> items = tops[m]->menu()->actions();
        // Has to stop the test, since the loop below uses the same index for both lists and would
        // read past the end of the shorter one.
        ASSERT_EQ(items.size(), expected[m].second.size()) << expected[m].first.toStdString();
        for (int i = 0; i < items.size(); ++i) {
            const TMenuEntry& e = expected[m].second[i];
            // Wrapping the caption compares the characters. Comparing the plain pointer with "-"
            // would compare addresses.
            if (QByteArray(e.Caption) == "-") {
                EXPECT_TRUE(items[i]->isSeparator()) << m << "/" << i;
                continue;
            }
            EXPECT_EQ(items[i]->text(), QString::fromUtf8(e.Caption));
            EXPECT_EQ(items[i]->shortcut(), e.Shortcut) << e.Caption;
            EXPECT_EQ(items[i]->isCheckable(), e.Checkable) << e.Caption;
        }
    }
    // The state of a fresh window: no browser has been started, yet the navigation area already
    // counts as visible, so the first tab gets its toolbar.
    EXPECT_TRUE(Form->Action(TCommand::NavigationVisible)->isChecked());
    EXPECT_FALSE(Form->Action(TCommand::FullScreen)->isChecked());
    // Within a menu no two items share their access letter.
    for (QAction* top : tops) {
        // A new set for each menu, since a letter may appear again in another menu. The letter is
        // the character behind the first &, in lower case: "Dat&ei" would give e, "Cac&he löschen"
        // gives h.
        QSet<QChar> letters;
        for (QAction* item : top->menu()->actions()) {
            const qsizetype at = item->text().indexOf(QLatin1Char('&'));
            if (item->isSeparator())
                continue;
            // A missing & gives -1, and at(at + 1) would then take the caption's first letter and
            // test the wrong thing. So each entry that is not a separator must have its access
            // letter.
            ASSERT_GE(at, 0) << item->text().toStdString();
            const QChar letter = item->text().at(at + 1).toLower();
            EXPECT_FALSE(letters.contains(letter)) << item->text().toStdString();
            letters.insert(letter);
        }
    }
}

TEST_F(MainWindowUiTest, ClickingACheckedItemRunsItsHandlerFromTheStateBeforeTheClick)
{
    // Qt flips a checkable item before its handler runs; the handler must
    // still see the old state, or F6 would never hide the toolbar.
    ASSERT_TRUE(Form->EnsureBrowser());
    // trigger() goes the way of a click: Qt changes the check mark first and then emits the
    // signal. Calling NavigationVisibleMenuClick directly would leave that change out and miss
    // what this test is for. The second trigger shows that the way back works too.
    Form->Action(TCommand::NavigationVisible)->trigger();
    EXPECT_FALSE(Form->Action(TCommand::NavigationVisible)->isChecked());
    EXPECT_TRUE(Frame()->TopPanel->isHidden());
    Form->Action(TCommand::NavigationVisible)->trigger();
    EXPECT_TRUE(Form->Action(TCommand::NavigationVisible)->isChecked());
    EXPECT_FALSE(Frame()->TopPanel->isHidden());
}

// The marks are brought up to date when a menu is about to open, which the two MainMenuClick
// handlers stand for. Online and JavaScript are read from the window's configuration, the edit
// mode from the active frame.
TEST_F(MainWindowUiTest, CheckMarksShowTheWindowsSwitches)
{
    // Written straight into the configuration, past the command that would also update the mark,
    // so only the refresh below can have changed it.
    Form->WebViewConfig.Offline = true;
    Form->BrowserMainMenuClick();
    EXPECT_FALSE(Form->Action(TCommand::Online)->isChecked());
    EXPECT_TRUE(Form->Action(TCommand::Script)->isChecked());
    EXPECT_FALSE(Form->Action(TCommand::Editor)->isChecked());

    // One tab's own state does not speak for the window.
    Form->WebViewConfig.Offline = false;
    ASSERT_TRUE(Form->EnsureBrowser());
    // These two calls change one browser behind the window's back. The refresh must neither take
    // them over into the configuration nor show them as the window's switches.
    Browser()->SetOffline(true);
    Browser()->SetIsScriptEnabled(false);
    Frame()->DesignMode = true;
    Form->BrowserMainMenuClick();
    EXPECT_FALSE(Form->WebViewConfig.Offline);
    EXPECT_FALSE(Form->WebViewConfig.ScriptDisabled);
    EXPECT_TRUE(Form->Action(TCommand::Online)->isChecked());
    EXPECT_TRUE(Form->Action(TCommand::Script)->isChecked());
    EXPECT_TRUE(Form->Action(TCommand::Editor)->isChecked());

    Form->WebViewConfig.AdBlockEnabled = true;
    Form->SpecialMainMenuClick();
    EXPECT_TRUE(Form->Action(TCommand::AdBlocker)->isChecked());
}

TEST_F(MainWindowUiTest, OnlineAndJavaScriptSwitchesHoldForEveryTab)
{
    ASSERT_TRUE(Form->EnsureBrowser());
    // Browser() follows the active tab, so the pointer to the first tab's browser is kept before
    // the new tab takes its place.
    TFakeWVBrowser* first = Browser();
    Form->NewTabMenuClick();
    ASSERT_EQ(TabCount(), 2);
    TFakeWVBrowser* second = Browser();
    ASSERT_NE(first, second);

    // Switched from the second tab, the first (now in the background) follows.
    Form->OnlineEnabledMenuClick();
    EXPECT_TRUE(first->Offline());
    EXPECT_TRUE(second->Offline());
    EXPECT_TRUE(Engine().Loader()->NetworkOffline()); // the guard follows the window
    Form->ScriptEnabledMenuClick();
    EXPECT_FALSE(first->IsScriptEnabled());
    EXPECT_FALSE(second->IsScriptEnabled());

    // A tab opened now starts with the window's switches.
    Form->NewTabMenuClick();
    ASSERT_EQ(TabCount(), 3);
    EXPECT_TRUE(Browser()->Offline());
    EXPECT_FALSE(Browser()->IsScriptEnabled());

    // Switching back has to reach the tabs that were there before as well as the network guard.
    // The first browser is checked because it is in the background here.
    Form->OnlineEnabledMenuClick();
    Form->ScriptEnabledMenuClick();
    EXPECT_FALSE(first->Offline());
    EXPECT_TRUE(first->IsScriptEnabled());
    EXPECT_FALSE(Engine().Loader()->NetworkOffline());
    Form->BrowserMainMenuClick();
    EXPECT_TRUE(Form->Action(TCommand::Online)->isChecked());
    EXPECT_TRUE(Form->Action(TCommand::Script)->isChecked());
}

// The configuration is the meeting point: without a browser the command only changes it, and a
// browser made later takes its state from there. From then on the same command changes
// configuration and browser together.
TEST_F(MainWindowUiTest, OnlineToggleBeforeAnyBrowserIsTakenOverByTheFirstBrowser)
{
    Form->OnlineEnabledMenuClick();
    EXPECT_TRUE(Form->WebViewConfig.Offline);
    EXPECT_EQ(Form->TabBar, nullptr); // nothing else happened
    ASSERT_TRUE(Form->EnsureBrowser());
    EXPECT_TRUE(Browser()->Offline());

    Form->OnlineEnabledMenuClick();
    EXPECT_FALSE(Form->WebViewConfig.Offline);
    EXPECT_FALSE(Browser()->Offline());
    EXPECT_TRUE(Form->Action(TCommand::Online)->isChecked());
}

// The first half runs without a browser, where only the configuration can change. In the second
// half configuration, browser and check mark must agree after each click.
TEST_F(MainWindowUiTest, JavaScriptToggleWithAndWithoutBrowser)
{
    Form->ScriptEnabledMenuClick();
    EXPECT_TRUE(Form->WebViewConfig.ScriptDisabled);
    Form->ScriptEnabledMenuClick();
    EXPECT_FALSE(Form->WebViewConfig.ScriptDisabled);

    ASSERT_TRUE(Form->EnsureBrowser());
    ASSERT_TRUE(Browser()->IsScriptEnabled());
    Form->ScriptEnabledMenuClick();
    EXPECT_FALSE(Browser()->IsScriptEnabled());
    EXPECT_TRUE(Form->WebViewConfig.ScriptDisabled);
    EXPECT_FALSE(Form->Action(TCommand::Script)->isChecked());
    Form->ScriptEnabledMenuClick();
    EXPECT_TRUE(Browser()->IsScriptEnabled());
    EXPECT_FALSE(Form->WebViewConfig.ScriptDisabled);
}

// The network guard remembers which hosts it has let through. PolicyChanges counts how often it
// was told to ask again, so the test can tell a changed flag from a change that takes effect.
TEST_F(MainWindowUiTest, AdBlockerWithAList)
{
    ASSERT_TRUE(Form->EnsureBrowser());
    // Put in directly, so the test depends neither on a file nor on the program folder.
    Form->WebViewConfig.BlockList = std::make_unique<TBlockList>();
    Form->WebViewConfig.BlockList->AddHosts({QByteArray("ads.test")});
    Form->WebViewConfig.AdBlockEnabled = true;
    // The guard must ask again for hosts it was allowed while the list was off.
    const int changes = Engine().FakeLoader().PolicyChanges;

    Form->AdBlockerMenuClick();
    EXPECT_FALSE(Form->WebViewConfig.AdBlockEnabled);
    EXPECT_EQ(Message(), QByteArray("Ad-Blocker abgeschaltet"));
    Form->AdBlockerMenuClick();
    EXPECT_TRUE(Form->WebViewConfig.AdBlockEnabled);
    // Switching the blocker on takes the message about its being off away, so no outdated text
    // stays on show.
    EXPECT_EQ(Message(), QByteArray());
    // One notice for each of the two switches, off and on. Without the first the guard would go on
    // refusing listed hosts; without the second it would go on letting through hosts it allowed
    // meanwhile.
    EXPECT_EQ(Engine().FakeLoader().PolicyChanges, changes + 2);
}

// Switching on without a list would show an active blocker that blocks nothing. The command
// therefore leaves the flag off and names the file it looked for, and the refreshed check mark
// agrees.
TEST_F(MainWindowUiTest, AdBlockerWithoutAListStaysOffAndSaysWhy)
{
    ASSERT_TRUE(Form->EnsureBrowser());
    Form->WebViewConfig.BlockList.reset();
    Form->WebViewConfig.AdBlockEnabled = false;
    Form->AdBlockerMenuClick();
    EXPECT_FALSE(Form->WebViewConfig.AdBlockEnabled);
    EXPECT_EQ(Message(), QByteArray("Error, File not found: /libs/Blocklist.htm"));
    Form->SpecialMainMenuClick();
    EXPECT_FALSE(Form->Action(TCommand::AdBlocker)->isChecked());
}

TEST_F(MainWindowUiTest, BlockListBesideTheProgramIsLoadedAtCreation)
{
    // The test program's own folder has no libs/Blocklist.htm.
    EXPECT_FALSE(Form->WebViewConfig.AdBlockEnabled);
    EXPECT_EQ(Form->WebViewConfig.BlockList, nullptr);

    QFile list(ProgramDir + QLatin1String("libs/Blocklist.htm"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("127.0.0.1 ads.test\n");
    list.close();
    // Run a second time, now that ProgramFolderPath points at the temporary folder with the list
    // in it. Finding a list switches the blocker on without any command.
    Form->FormCreate();
    EXPECT_TRUE(Form->WebViewConfig.AdBlockEnabled);
    ASSERT_NE(Form->WebViewConfig.BlockList, nullptr);
    EXPECT_TRUE(Form->WebViewConfig.BlockList->Matches("www.ads.test"));
}

// The edit mode belongs to the document and not to the window: it is switched by a script in the
// page, kept as a flag in the frame and shown in the title line. The test follows all three
// through on, off, on and a new page.
TEST_F(MainWindowUiTest, EditModeSwitchesDesignModeWithScriptsOutsideTheSlots)
{
    Form->EditorMenuClick(); // no browser: nothing
    EXPECT_EQ(Form->TabBar, nullptr);

    OpenPage(QStringLiteral("https://a.test/"));
    Form->EditorMenuClick();
    // ASSERT, because last() on an empty list is not allowed.
    ASSERT_FALSE(Browser()->ScriptCalls.isEmpty());
    EXPECT_EQ(Browser()->ScriptCalls.last().Script, QStringLiteral("document.designMode=\"on\";"));
    EXPECT_EQ(Browser()->ScriptCalls.last().ExecutionId, 0);
    EXPECT_TRUE(Frame()->DesignMode);
    // The title line shows it, as it shows the switches.
    EXPECT_EQ(Frame()->DocTitleLabel->text(), QString::fromUtf8("Seite \xE2\x80\x94 Bearbeiten"));
    EXPECT_TRUE(Form->Action(TCommand::Editor)->isChecked());
    Form->EditorMenuClick();
    EXPECT_EQ(Browser()->ScriptCalls.last().Script, QStringLiteral("document.designMode=\"off\";"));
    EXPECT_FALSE(Frame()->DesignMode);
    EXPECT_EQ(Frame()->DocTitleLabel->text(), QStringLiteral("Seite"));

    // A new document is not in edit mode: flag and marker go with the old
    // one, and the next toggle switches it on again.
    Form->EditorMenuClick();
    ASSERT_TRUE(Frame()->DesignMode);
    // Loads another document in the same tab while the edit mode is on. The browser stays the
    // same, so only the change of page can reset flag and marker.
    OpenPage(QStringLiteral("https://b.test/"), QStringLiteral("Zwei"));
    ASSERT_TRUE(WaitFor([&] { return Frame()->DocTitleLabel->text() == QStringLiteral("Zwei"); }))
        << Frame()->DocTitleLabel->text().toStdString();
    EXPECT_FALSE(Frame()->DesignMode);
    Form->BrowserMainMenuClick();
    EXPECT_FALSE(Form->Action(TCommand::Editor)->isChecked());
    // Sends "on" and not "off", which shows that the toggle starts from the flag that the new page
    // reset. With a stale flag the user would have to click twice.
    Form->EditorMenuClick();
    EXPECT_EQ(Browser()->ScriptCalls.last().Script, QStringLiteral("document.designMode=\"on\";"));
    EXPECT_TRUE(Frame()->DesignMode);
}

// Switched off, JavaScript stops only at a page's next load: every tab with a
// page loads it again at once, and the message says so. Tabs without a page
// stay as they are; switching it on reloads nothing.
TEST_F(MainWindowUiTest, JavaScriptOffReloadsThePagesAndSaysSo)
{
    // Gives the first tab a page; the second tab, opened next, stays without one. The reload
    // counters of the two fake browsers then tell which tabs were loaded again.
    OpenPage(QStringLiteral("https://a.test/"));
    TFakeWVBrowser* first = Browser();
    Form->NewTabMenuClick();
    TFakeWVBrowser* blank = Browser();
    ASSERT_TRUE(blank && blank != first);
    Form->ScriptEnabledMenuClick();
    EXPECT_EQ(first->ReloadCount, 1);
    EXPECT_EQ(blank->ReloadCount, 0);
    EXPECT_TRUE(Message().contains("neu geladen")) << Message().toStdString();
    EXPECT_TRUE(Message().startsWith("JavaScript ist ausgeschaltet.")) << Message().toStdString();

    Form->ScriptEnabledMenuClick();
    // Still 1: allowing scripts again loads nothing, so text typed into a page is not lost for a
    // change that can wait until the next load.
    EXPECT_EQ(first->ReloadCount, 1);

    // Opened in the active tab, the one that was blank. Now both tabs have a page, so the next
    // switch raises the first counter from 1 to 2, the second from 0 to 1, and the message speaks
    // of 2 pages.
    OpenPage(QStringLiteral("https://b.test/"));
    Form->ScriptEnabledMenuClick();
    EXPECT_EQ(first->ReloadCount, 2);
    EXPECT_EQ(Browser()->ReloadCount, 1);
    EXPECT_TRUE(Message().contains("2 Seiten")) << Message().toStdString();
}

// A tab that shows nothing yet: its tab says "Neuer Tab", its title line is
// empty, and the window caption is the program's name alone.
TEST_F(MainWindowUiTest, ABlankTabHasACaptionAndNoStandInText)
{
    // The first tab gets a title that reaches the window caption, so the checks after the new tab
    // show that this title is not left standing for a tab without a page.
    OpenPage(QStringLiteral("https://a.test/"), QStringLiteral("Erste"));
    ASSERT_TRUE(WaitFor([&] { return Form->windowTitle() == QStringLiteral("Erste"); }))
        << Form->windowTitle().toStdString();
    Form->NewTabMenuClick();
    ASSERT_EQ(TabCount(), 2);
    EXPECT_EQ(Form->TabBar->Caption(Frame()), QStringLiteral("Neuer Tab"));
    EXPECT_EQ(Frame()->DocTitleLabel->text(), QString());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Lanternview"));

    // A page without a title of its own: the tab shows its address, decoded.
    Engine().AddPage(QStringLiteral("https://b.test/a%20b"), TFakePage{200, QString(), QStringLiteral("Text"), {}});
    // Navigated by hand and not with OpenPage, because OpenPage would register the page again with
    // a title of its own.
    ASSERT_TRUE(Frame()->Navigate("https://b.test/a%20b"));
    ASSERT_TRUE(WaitFor([&] { return Frame()->NavigationState == 2; }));
    Pump(20);
    // (The engine names such a page by its address without the scheme.)
    EXPECT_EQ(Form->TabBar->Caption(Frame()), QStringLiteral("b.test/a b"));
}

// The return value of RaiseNewWindowRequested tells the engine whether the window took care of the
// request. The tab itself is made later: the address is put in PendingTabAddresses and NewTabTimer
// opens it, so no browser is created while another one is still inside its own event.
TEST_F(MainWindowUiTest, PageAskingForANewWindowGetsANewTabAfterTheEvent)
{
    OpenPage(QStringLiteral("https://a.test/"));
    Engine().AddPage(QStringLiteral("https://popup.test/x"), TFakePage{200, QStringLiteral("Popup"), {}, {}});
    TFakeWVBrowser* opener = Browser();

    EXPECT_FALSE(opener->RaiseNewWindowRequested(QString())); // no address: the engine decides
    EXPECT_TRUE(opener->RaiseNewWindowRequested(QStringLiteral("https://popup.test/x")));
    EXPECT_EQ(TabCount(), 1); // not inside the engine's event
    // The queue holds the address until the timer runs. The check has to come before any wait,
    // since waiting lets the timer do its work.
    EXPECT_EQ(Form->PendingTabAddresses, QStringList{QStringLiteral("https://popup.test/x")});

    ASSERT_TRUE(WaitFor([&] { return TabCount() == 2; }));
    ASSERT_TRUE(WaitFor([&] { return Frame()->Address == "https://popup.test/x"; }));
    EXPECT_NE(Browser(), opener);
    EXPECT_TRUE(Form->PendingTabAddresses.isEmpty());
    // With nothing left to open the timer must stop; otherwise it would go on ticking for the life
    // of the window.
    EXPECT_FALSE(Form->NewTabTimer.isActive());
}

// Keeping a single pending address would lose the first two requests. The queue must keep all
// three and open them in the order in which they were asked for.
TEST_F(MainWindowUiTest, NewWindowsAskedForTogetherEachGetTheirTab)
{
    OpenPage(QStringLiteral("https://a.test/"));
    TFakeWVBrowser* opener = Browser();
    QStringList addresses;
    for (int i = 1; i <= 3; ++i) {
        addresses << QStringLiteral("https://popup%1.test/").arg(i);
        Engine().AddPage(addresses.last(), TFakePage{200, QStringLiteral("P%1").arg(i), {}, {}});
    }
    // Within the timer's 50 ms, as a page's script asks.
    for (const QString& address : addresses)
        EXPECT_TRUE(opener->RaiseNewWindowRequested(address));
    // Four tabs are the opener and the three new ones. The empty queue is part of the condition,
    // so an address still waiting does not go unnoticed.
    ASSERT_TRUE(WaitFor([&] { return TabCount() == 4 && Form->PendingTabAddresses.isEmpty(); }));
    QStringList opened;
    ASSERT_TRUE(WaitFor([&] {
        opened.clear();
        for (TFrameBase* f : Form->TabBar->Frames())
            if (auto* frame = qobject_cast<TWebViewSimpleFrame*>(f))
                opened << QString::fromUtf8(frame->Address);
        // mid(1) leaves out the opener, the first tab. The rest must equal the list of addresses
        // in its order. The loop collects anew at each try, because a new tab has its address only
        // once its page has loaded.
        return opened.mid(1) == addresses;
    })) << opened.join(' ').toStdString();
}

TEST_F(MainWindowUiTest, APageAskingFasterThanTheTickStillGetsItsTabs)
{
    OpenPage(QStringLiteral("https://a.test/"));
    TFakeWVBrowser* opener = Browser();
    Engine().AddPage(QStringLiteral("https://popup.test/"), TFakePage{200, QStringLiteral("P"), {}, {}});
    // A request every 10 ms for 400 ms, as setInterval(window.open, 10) asks.
    QElapsedTimer clock;
    clock.start();
    // The requests come 10 ms apart, closer than the timer's interval. A timer started afresh by
    // each request would not run out during the 400 ms, and the opener would stay the only tab.
    // Three tabs or more show that the timer keeps its own pace.
    while (clock.elapsed() < 400) {
        opener->RaiseNewWindowRequested(QStringLiteral("https://popup.test/"));
        Pump(10);
    }
    EXPECT_GE(TabCount(), 3);
}

// Freeing the window frees its tabs and browsers, and events can be handled meanwhile. With five
// addresses waiting, a timer event at that moment would build a tab in a window that is half gone.
// The test passes if nothing breaks.
TEST_F(MainWindowUiTest, AWindowFreedWithTabsStillAskedForMakesNoneOfThem)
{
    OpenPage(QStringLiteral("https://a.test/"));
    Engine().AddPage(QStringLiteral("https://popup.test/"), TFakePage{200, QStringLiteral("P"), {}, {}});
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Browser()->RaiseNewWindowRequested(QStringLiteral("https://popup.test/")));
    ASSERT_TRUE(Form->NewTabTimer.isActive());
    // Without close(): freeing the tabs lets events through, the timer's too.
    Form.reset();
    // Long enough for several ticks of the timer, so an event that still refers to the freed
    // window would show itself inside this test. TearDown finds the form already empty, and
    // resetting it again does nothing.
    Pump(200);
}

// close() only hides the window here; the object lives on until TearDown. That is why the queue
// and the timer must be cleared on closing and not just on destruction.
TEST_F(MainWindowUiTest, ClosingTheWindowDropsTheTabsStillAskedFor)
{
    OpenPage(QStringLiteral("https://a.test/"));
    TFakeWVBrowser* opener = Browser();
    Engine().AddPage(QStringLiteral("https://popup.test/"), TFakePage{200, QStringLiteral("P"), {}, {}});
    EXPECT_TRUE(opener->RaiseNewWindowRequested(QStringLiteral("https://popup.test/")));
    ASSERT_TRUE(Form->NewTabTimer.isActive());
    Form->close();
    EXPECT_FALSE(Form->NewTabTimer.isActive());
    EXPECT_TRUE(Form->PendingTabAddresses.isEmpty());
    // A request that arrives while the window goes makes no tab either.
    EXPECT_TRUE(opener->RaiseNewWindowRequested(QStringLiteral("https://popup.test/")));
    // The request above is answered with true, so the engine opens no window of its own either,
    // yet the address is dropped. The wait outlasts the timer's interval and the tab count stays
    // at 1.
    Pump(200);
    EXPECT_EQ(TabCount(), 1);
    EXPECT_FALSE(Form->NewTabTimer.isActive());
}

// ---------------------------------------------------------------- keys

TEST_F(MainWindowUiTest, KeysTakenOverFromTheBrowser)
{
    // Each key is raised by the fake page, which asks the window first. True means that the window
    // used it up; false lets the page have it. The tab counts are waited for, since a key may do
    // its work after the engine's event has ended.
    OpenPage(QStringLiteral("https://a.test/"));
    using K = TWVKeyEventKind;

    // Ctrl+T: an empty tab.
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_T, Qt::ControlModifier));
    ASSERT_TRUE(WaitFor([&] { return TabCount() == 2; }));

    // Ctrl+N: a second process.
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_N, Qt::ControlModifier));
    EXPECT_EQ(Form->SecondInstances, 1);

    // Ctrl+W and Ctrl+F4 close the tab.
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_W, Qt::ControlModifier));
    ASSERT_TRUE(WaitFor([&] { return TabCount() == 1; }));
    OpenPage(QStringLiteral("https://b.test/"));
    Form->NewTabMenuClick();
    ASSERT_EQ(TabCount(), 2);
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_F4, Qt::ControlModifier));
    ASSERT_TRUE(WaitFor([&] { return TabCount() == 1; }));

    // Ctrl+L: navigation area back with the address field.
    Form->NavigationVisibleMenuClick();
    // The toolbar has to be hidden first, or the key could not show that it brings back the
    // toolbar, the address field in it and the check mark in the menu.
    ASSERT_TRUE(Frame()->TopPanel->isHidden());
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_L, Qt::ControlModifier));
    EXPECT_FALSE(Frame()->TopPanel->isHidden());
    EXPECT_TRUE(Form->Action(TCommand::NavigationVisible)->isChecked());

    // Other keys, key-up and Alt combinations go to the page.
    EXPECT_FALSE(PageKey(K::kekKeyDown, Qt::Key_X, Qt::ControlModifier));
    EXPECT_FALSE(PageKey(K::kekKeyUp, Qt::Key_T, Qt::ControlModifier));
    EXPECT_FALSE(PageKey(K::kekSystemKeyDown, Qt::Key_F11, Qt::AltModifier));
    EXPECT_FALSE(PageKey(K::kekKeyDown, Qt::Key_L));
    // The keys refused above must have no late effect. The wait is longer than the timer needs to
    // open a tab, so a Ctrl+T wrongly taken from the key-up event would make the count 2.
    Pump(120);
    EXPECT_EQ(TabCount(), 1);
    EXPECT_EQ(Form->SecondInstances, 1);
}

// Twenty tabs: the strip scrolls between its arrows, the active tab is
// always in view, and the keys go from tab to tab.
TEST_F(MainWindowUiTest, ManyTabsStayReachable)
{
    // The width is fixed, so twenty tabs cannot fit and the strip has to scroll. On a wide strip
    // the checks for the arrows would have nothing to find.
    Form->resize(900, 600);
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    for (int i = 1; i <= 20; ++i) {
        if (i > 1)
            Form->NewTabMenuClick();
        OpenPage(QStringLiteral("https://t%1.test/").arg(i), QStringLiteral("Seite %1").arg(i));
    }
    ASSERT_EQ(TabCount(), 20);
    TTabBarFrame* bar = Form->TabBar;
    QTabBar* strip = bar->Strip();
    // The arrows are tool buttons that QTabBar makes itself as its direct children. Limiting the
    // search to direct children keeps out buttons that sit deeper, inside widgets placed on the
    // tabs.
    const QList<QToolButton*> arrows = strip->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(arrows.size(), 2);
    // True if the tab lies wholly within the strip and under neither arrow. The arrows are drawn
    // over the strip, so a tab can be inside its rectangle and still be partly covered.
    auto inView = [&](const TFrameBase* frame) {
        const QRect tab = strip->tabRect(bar->IndexOf(frame));
        if (!strip->rect().contains(tab))
            return false;
        for (const QToolButton* arrow : arrows)
            if (arrow->isVisible() && arrow->geometry().intersects(tab))
                return false;
        return true;
    };
    // Reads the position from the bar's own ActiveFrame and not from the strip, so comparing it
    // with currentIndex shows whether the two agree.
    auto activeIndex = [&] { return bar->IndexOf(bar->ActiveFrame); };
    for (const QToolButton* arrow : arrows)
        EXPECT_TRUE(arrow->isVisible());
    EXPECT_EQ(activeIndex(), 19);
    EXPECT_EQ(strip->currentIndex(), 19);
    EXPECT_TRUE(inView(bar->ActiveFrame));
    // Confirms that the strip really has scrolled. Were the first tab still in view, the later
    // checks would prove nothing.
    EXPECT_FALSE(inView(bar->FrameAt(0)));

    // Ctrl+Tab from the address field: the first tab, scrolled into view.
    QTest::keyClick(Frame()->AddressEdit, Qt::Key_Tab, Qt::ControlModifier);
    // From index 19 the next tab is index 0: the order wraps around. The way back from 0 to 19 is
    // tested with Ctrl+Shift+Tab, which Qt reports as Key_Backtab.
    EXPECT_EQ(activeIndex(), 0);
    EXPECT_TRUE(inView(bar->ActiveFrame));
    QTest::keyClick(Frame()->AddressEdit, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(activeIndex(), 1);
    // Takes the active tab from 1 back to 0, so that the next key has to wrap from the first tab
    // to the last.
    QTest::keyClick(Frame()->AddressEdit, Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(Frame()->AddressEdit, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(activeIndex(), 19);
    EXPECT_TRUE(inView(bar->ActiveFrame));
    // From the page, as the engine hands the keys over.
    using K = TWVKeyEventKind;
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_PageUp, Qt::ControlModifier));
    EXPECT_EQ(activeIndex(), 18);
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_Tab, Qt::ControlModifier));
    EXPECT_EQ(activeIndex(), 19);
    EXPECT_EQ(strip->currentIndex(), 19);
    // A longer title changes the active tab; it stays wholly in view.
    Browser()->RaiseDocumentTitleChanged(QStringLiteral("Ein viel l\u00E4ngerer Titel der Seite"));
    EXPECT_TRUE(inView(bar->ActiveFrame));

    // The arrows move the strip back to its first tab; the frame shown is
    // always the one of the strip's current tab.
    QToolButton* left = arrows[0]->arrowType() == Qt::LeftArrow ? arrows[0] : arrows[1];
    // The limit of 40 clicks keeps the test from hanging if the arrow does not move the strip. A
    // click on an arrow may scroll or may change the current tab; in both cases the frame on show
    // must belong to the strip's current tab.
    for (int i = 0; i < 40 && !inView(bar->FrameAt(0)); ++i) {
        left->click();
        EXPECT_EQ(bar->FrameAt(strip->currentIndex()), bar->ActiveFrame.data());
    }
    EXPECT_TRUE(inView(bar->FrameAt(0)));

    // Back to two tabs: no arrows, every tab in view.
    while (TabCount() > 2)
        Form->RemoveBrowserMenuClick();
    // With two tabs left there is room again. The strip must take its arrows away and return to
    // its start, or tabs would stay hidden to the left with nothing to reach them by.
    ASSERT_TRUE(WaitFor([&] { return TabCount() == 2; }));
    for (const QToolButton* arrow : arrows)
        EXPECT_FALSE(arrow->isVisible());
    EXPECT_TRUE(inView(bar->FrameAt(0)));
    EXPECT_TRUE(inView(bar->FrameAt(1)));
}

// Save and open dialogs start in the documents folder, then in the folder
// the user chose last in this run, whichever dialog that was.
TEST_F(MainWindowUiTest, DialogsStartWhereTheUserWasLast)
{
    // The remembered folder is shared by the whole process and not held by the window. It is
    // cleared here against leftovers from earlier tests and at the end for the tests that follow.
    ForgetDialogFolder();
    OpenPage(QStringLiteral("https://a.test/"), QStringLiteral("A"));
    // The folder may not exist on the machine that runs the tests, and a dialog told to start in a
    // missing folder could report another one.
    ASSERT_TRUE(QDir().mkpath(DocumentsFolder()));
    const QString documents = QDir(DocumentsFolder()).absolutePath();
    const QString first = Temp.filePath(QStringLiteral("erster Ordner"));
    const QString second = Temp.filePath(QStringLiteral("zweiter"));
    ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(second));
    // A cancelled dialog changes nothing.
    Form->SaveHtmlMenuClick();
    Form->Answers << first + QStringLiteral("/a.png") << second + QStringLiteral("/log.csv")
                  << second + QStringLiteral("/b.pdf");
    Form->SaveScreenshotMenuClick();
    Form->ExportLogMenuClick();
    Form->SavePdfMenuClick();
    Form->SaveHtmlMenuClick();
    // The first dialog is cancelled, so the screenshot starts in the documents folder as well. Its
    // answer lies in the first folder, where the log export then starts; the log goes into the
    // second folder, where the PDF and the last dialog start. That last one finds no answer left
    // and is cancelled.
    const QStringList expected = {documents, documents, first, second, second};
    // The lists are compared as joined text, so a failure prints the folders in readable form.
    EXPECT_EQ(Form->Folders.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    ForgetDialogFolder();
    // The proposed names stay.
    EXPECT_EQ(Form->Proposed.value(1), QStringLiteral("A.png"));
    // Index 4 is the fifth dialog; the cancelled one at the start has index 0. A name chosen in
    // between, such as b.pdf, must not turn up as a proposal for another command.
    EXPECT_EQ(Form->Proposed.value(4), QStringLiteral("A.html"));
}

// At its smallest the window keeps a usable toolbar, and a long title line
// stays clear of the buttons (cut, with the whole line as its tooltip).
TEST_F(MainWindowUiTest, SmallWindowsKeepTheToolbarUsable)
{
    // The limits are read from the program's constants, so the test follows a change of the
    // minimum size.
    EXPECT_EQ(Form->minimumSize(), QSize(MinimumWindowWidth, MinimumWindowHeight));
    OpenPage(QStringLiteral("https://a.test/"), QStringLiteral("Ein sehr langer Seitentitel, der nicht in die Zeile passt, "
                                                             "wenn das Fenster klein ist"));
    for (const QSize size : {QSize(640, 500), QSize(500, 350)}) {
        SCOPED_TRACE(size.width());
        Form->resize(size);
        // A requested width below the minimum is raised to it, so the test waits for the larger of
        // the two. Layout runs later than resize, hence the waits before anything is measured.
        ASSERT_TRUE(WaitFor([&] { return Form->width() == std::max(size.width(), MinimumWindowWidth); }));
        TWebViewFrame* f = Frame();
        ASSERT_TRUE(WaitFor([&] { return f->TopPanel->width() <= Form->width(); }));
        // The field keeps its smallest width; what does not fit beside it
        // waits in the toolbar's overflow menu.
        EXPECT_GE(f->AddressEdit->width(), MinimumAddressWidth - 20);
        // Turns the field's right edge into the toolbar's coordinates, which shows that the field
        // ends inside the toolbar and is not cut off by the window's edge.
        EXPECT_LE(f->AddressEdit->mapTo(f->TopPanel, QPoint(f->AddressEdit->width(), 0)).x(), f->TopPanel->width());
        EXPECT_LE(f->DocTitleLabel->width(), f->AddressEdit->width() + 20);
        // U+2026 is the ellipsis that marks a cut text. The tooltip appears only together with the
        // cut; with room again, both must be gone.
        EXPECT_TRUE(f->DocTitleLabel->text().endsWith(QChar(0x2026))) << f->DocTitleLabel->text().toStdString();
        EXPECT_TRUE(f->DocTitleLabel->toolTip().startsWith(QStringLiteral("Ein sehr langer Seitentitel")));
    }
    // With room again the whole line shows, and the field takes the room.
    Form->resize(1600, 800);
    ASSERT_TRUE(WaitFor([&] { return Frame()->TopPanel->width() > 1400; }));
    EXPECT_GT(Frame()->AddressEdit->width(), 1000);
    EXPECT_FALSE(Frame()->DocTitleLabel->text().endsWith(QChar(0x2026)));
    EXPECT_TRUE(Frame()->DocTitleLabel->toolTip().isEmpty());
}

// A loading page marks its tab until it has loaded.
TEST_F(MainWindowUiTest, TheTabOfALoadingPageSaysSo)
{
    OpenPage(QStringLiteral("https://a.test/"), QStringLiteral("Erste"));
    TTabBarFrame* bar = Form->TabBar;
    ASSERT_GE(bar->IndexOf(Frame()), 0);
    EXPECT_EQ(bar->Caption(Frame()), QStringLiteral("Erste"));
    Engine().AddPage(QStringLiteral("https://b.test/"), TFakePage{200, QStringLiteral("Zweite"), QStringLiteral("x"), {}});
    // Keeps the load unfinished, so the state in between can be looked at without a race. Flush
    // then delivers what was held back.
    Engine().HoldCompletions = true;
    ASSERT_TRUE(Frame()->Navigate("https://b.test/"));
    // The three bytes are UTF-8 for U+21BB, an arrow turning in a circle. It stands before the old
    // title, since the new page has not told its title yet.
    EXPECT_EQ(bar->Caption(Frame()), QString::fromUtf8("\xE2\x86\xBB Erste"));
    Engine().HoldCompletions = false;
    Engine().Flush();
    ASSERT_TRUE(WaitFor([&] { return bar->Caption(Frame()) == QStringLiteral("Zweite"); }))
        << bar->Caption(Frame()).toStdString();
}

// A window started with switches shows them, and a new window is started
// with the switches this one has now.
TEST_F(MainWindowUiTest, NewWindowStartsWithTheCurrentSwitches)
{
    // PgmParams returns a reference to the parameters of the whole process, and the window reads
    // them while it is constructed. They are replaced just for that one construction and put back
    // at once, so later windows in this process start as usual.
    const QList<QByteArray> saved = PgmParams().Entries();
    PgmParams() = TPgmParams({"online=0", "javascript=0", "adblock=0", "searchEndpoint=http://127.0.0.1:9"});
    auto offline = std::make_unique<TTestForm1>();
    PgmParams() = TPgmParams(saved);
    EXPECT_TRUE(offline->WebViewConfig.Offline);
    EXPECT_TRUE(offline->WebViewConfig.ScriptDisabled);
    EXPECT_FALSE(offline->WebViewConfig.AdBlockEnabled);
    // The guard belongs to the engine and is shared by the windows, so a window started offline
    // has to tell it as well as its own browsers.
    EXPECT_TRUE(WVEngine().Loader()->NetworkOffline());
    offline->BrowserMainMenuClick();
    EXPECT_FALSE(offline->Action(TCommand::Online)->isChecked());
    EXPECT_FALSE(offline->Action(TCommand::Script)->isChecked());
    EXPECT_TRUE(offline->SecondInstanceParameters().startsWith(
        QStringLiteral("online=0 javascript=0 adblock=0 lang=de \"searchEndpoint=http://127.0.0.1:9\" window=")))
        << offline->SecondInstanceParameters().toStdString();
    // Freed before the second half, where the fixture's own window is the one that is asked for
    // its parameters.
    offline.reset();

    // Within the offscreen screen (800 x 600), so the step does not wrap.
    Form->resize(640, 400);
    Form->move(20, 20);
    Pump(20);
    // The switches as they are when the new window is asked for.
    EXPECT_TRUE(Form->SecondInstanceParameters().startsWith(QStringLiteral("online=1 javascript=1 adblock=%1 lang=de ")
                                                                .arg(Form->WebViewConfig.BlockList ? 1 : 0)));
    // The parameters are put together at each call, so a switch changed a moment ago is already in
    // them. Nothing is kept from the time when the window was started.
    Form->OnlineEnabledMenuClick();
    EXPECT_TRUE(Form->SecondInstanceParameters().startsWith(QStringLiteral("online=0 javascript=1 ")));
    Form->ScriptEnabledMenuClick();
    EXPECT_TRUE(Form->SecondInstanceParameters().startsWith(QStringLiteral("online=0 javascript=0 ")));
    // The line the new process reads gives the same switches back.
    TStartOptions options;
    QByteArray error;
    QList<QByteArray> arguments;
    // splitCommand undoes the quoting in the way a process start does. This closes the circle:
    // what one window writes, the option reader of the next must accept and understand.
    for (const QString& a : QProcess::splitCommand(Form->SecondInstanceParameters()))
        arguments << a.toUtf8();
    ASSERT_TRUE(ReadStartOptions(TPgmParams(arguments), true, options, error)) << error.toStdString();
    EXPECT_EQ(options.Online, 0);
    EXPECT_EQ(options.JavaScript, 0);
    // As large as this window, a step down and right of its frame.
    EXPECT_EQ(options.WindowPlace, QRect(Form->frameGeometry().topLeft() + QPoint(NewWindowStep, NewWindowStep),
                                         Form->size()));
    // The new process puts its window there.
    TTestForm1 second;
    // The second window gets no place from its constructor; AdjustStartSize applies the one from
    // the command line. Position and size must arrive unchanged, which is why the window was
    // placed well inside the screen above.
    AdjustStartSize(&second, options.WindowPlace);
    EXPECT_EQ(second.pos(), options.WindowPlace.topLeft());
    EXPECT_EQ(second.size(), options.WindowPlace.size());
}

// The window's keys reach it from the address field, the toolbar and the
// page alike; the address field keeps its own editing keys.
// Every key of the window's commands, as a key typed in the window (the
// address field has the focus) and as a key the page hands over: one table
// of key and effect.
TEST_F(MainWindowUiTest, KeysOfTheCommandsFromTheWindowAndFromThePage)
{
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    for (const char* page : {"https://a.test/", "https://b.test/", "https://c.test/"})
        OpenPage(QString::fromLatin1(page));
    Browser()->GoBack();
    // Three pages and one step back leave the tab on b.test with a page on either side, so both
    // Back and Forward have something to do.
    ASSERT_TRUE(WaitFor([&] { return Frame()->CanGoForward() && Frame()->CanGoBack(); }));
    Pump(20);

    using M = Qt::KeyboardModifiers;
    // A snapshot of the fake browser's counters. Comparing two snapshots shows what one key did,
    // whatever the keys before it have added up to.
    struct TCounts {
        int Reload, Back, Forward, Navigations;
        bool Bypass;
    };
    const auto counts = [&] {
        TFakeWVBrowser* b = Browser();
        // Bypass is not a count but the state of the last reload. It tells F5 from Ctrl+F5, and it
        // is only meaningful together with a raised Reload.
        return TCounts{b->ReloadCount, b->GoBackCount, b->GoForwardCount, int(b->Navigations.size()),
                       b->LastReloadBypassedCache};
    };
    const struct {
        const char* Name;
        int Key;
        M Modifiers;
        // Gets the snapshots before and after the key and says whether the key had its effect. It
        // is asked again and again until the time is up, so an effect that comes late is accepted.
        std::function<bool(const TCounts&, const TCounts&)> Effect;
    } cases[] = {
        {"F5", Qt::Key_F5, {}, [](auto& a, auto& b) { return b.Reload == a.Reload + 1 && !b.Bypass; }},
        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, [](auto& a, auto& b) { return b.Reload == a.Reload + 1 && !b.Bypass; }},
        {"Ctrl+F5", Qt::Key_F5, Qt::ControlModifier, [](auto& a, auto& b) { return b.Reload == a.Reload + 1 && b.Bypass; }},
        {"Ctrl+Shift+R", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier,
         [](auto& a, auto& b) { return b.Reload == a.Reload + 1 && b.Bypass; }},
        {"Alt+Left", Qt::Key_Left, Qt::AltModifier, [](auto& a, auto& b) { return b.Back == a.Back + 1; }},
        {"Alt+Right", Qt::Key_Right, Qt::AltModifier, [](auto& a, auto& b) { return b.Forward == a.Forward + 1; }},
        {"Back key", Qt::Key_Back, {}, [](auto& a, auto& b) { return b.Back == a.Back + 1; }},
        {"Forward key", Qt::Key_Forward, {}, [](auto& a, auto& b) { return b.Forward == a.Forward + 1; }},
        {"Alt+Home", Qt::Key_Home, Qt::AltModifier, [](auto& a, auto& b) { return b.Navigations == a.Navigations + 1; }},
    };
    for (const bool fromPage : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (fromPage ? " from the page" : " in the window"));
            // Back and forward both possible again before each key.
            if (!Frame()->CanGoBack() || !Frame()->CanGoForward()) {
                // After Alt+Left, Alt+Right or Alt+Home the tab may stand at one end of its
                // history. Two new pages and a step back restore a place with neighbours on both
                // sides; without it the next Back or Forward key would have nowhere to go.
                OpenPage(QStringLiteral("https://a.test/"));
                OpenPage(QStringLiteral("https://b.test/"));
                Browser()->GoBack();
                ASSERT_TRUE(WaitFor([&] { return Frame()->CanGoForward() && Frame()->CanGoBack(); }));
                Pump(20);
            }
            const TCounts before = counts();
            if (fromPage) {
                EXPECT_TRUE(PageKey(TWVKeyEventKind::kekKeyDown, c.Key, c.Modifiers));
            } else {
                // The key is sent to a toolbar button and not to the address field, which would
                // use keys such as Alt+Left or Home itself. The button is looked up each time,
                // since it belongs to the frame of the active tab.
                QWidget* reload = Frame()->TopPanel->widgetForAction(Form->Action(TCommand::Reload));
                reload->setFocus();
                QTest::keyClick(reload, Qt::Key(c.Key), c.Modifiers);
            }
            EXPECT_TRUE(WaitFor([&] { return c.Effect(before, counts()); }));
            // The load that the key started must be over before the next snapshot. Otherwise its
            // events would be counted for the following key, or the history would not yet be where
            // the next check expects it.
            ASSERT_TRUE(WaitFor([&] { return !Browser()->IsLoading(); }));
            Pump(20);
        }
    }

    // Alt+D, F6 and Ctrl+L: the address field, its text selected.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_D, M(Qt::AltModifier)}, std::pair{Qt::Key_F6, M()},
                                         std::pair{Qt::Key_L, M(Qt::ControlModifier)}}) {
        SCOPED_TRACE(QKeySequence(QKeyCombination(modifiers, key)).toString().toStdString());
        for (const bool fromPage : {false, true}) {
            // Moves the focus away from the field first, so that finding it there afterwards is
            // the work of the key.
            Frame()->FocusBrowserControl();
            Frame()->AddressEdit->clearFocus();
            if (fromPage) {
                EXPECT_TRUE(PageKey(TWVKeyEventKind::kekSystemKeyDown, key, modifiers));
            } else {
                QWidget* reload = Frame()->TopPanel->widgetForAction(Form->Action(TCommand::Reload));
                reload->setFocus();
                QTest::keyClick(reload, key, modifiers);
            }
            EXPECT_TRUE(WaitFor([&] { return Frame()->AddressEdit->hasFocus(); }));
            // If Alt+D were also treated as typing, the letter would have replaced the selected
            // address.
            EXPECT_NE(Frame()->AddressEdit->text(), QStringLiteral("d"));
        }
    }

    // Escape stops a load, and only a load: otherwise it is the page's.
    Engine().HoldCompletions = true;
    // With completions held back the load stays unfinished, and the Stop command must be enabled
    // for it. After the flush nothing is loading, and the same key is left to the page, which may
    // use Escape for its own dialogs.
    ASSERT_TRUE(Frame()->Navigate("https://a.test/"));
    ASSERT_TRUE(Form->Action(TCommand::Stop)->isEnabled());
    const int stops = Browser()->StopCount;
    EXPECT_TRUE(PageKey(TWVKeyEventKind::kekKeyDown, Qt::Key_Escape));
    EXPECT_EQ(Browser()->StopCount, stops + 1);
    Engine().HoldCompletions = false;
    Engine().Flush();
    ASSERT_TRUE(WaitFor([&] { return !Browser()->IsLoading(); }));
    EXPECT_FALSE(PageKey(TWVKeyEventKind::kekKeyDown, Qt::Key_Escape));

    // F10 opens the menu bar.
    QTest::keyClick(Frame()->AddressEdit, Qt::Key_F10);
    EXPECT_TRUE(WaitFor([&] { return Form->menuBar()->activeAction() == Form->menuBar()->actions().value(0); }));
    // An opened menu is a popup that takes the input. It is closed so that it does not reach into
    // the tear-down.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// Ctrl+1..8 pick that tab, Ctrl+9 the last one, Ctrl+Shift+T brings back
// the tab closed last, from the page as from the window.
TEST_F(MainWindowUiTest, TabKeys)
{
    using K = TWVKeyEventKind;
    // Each tab gets its own page, so the address of the active frame tells which tab was picked.
    OpenPage(QStringLiteral("https://a.test/"));
    Form->NewTabMenuClick();
    OpenPage(QStringLiteral("https://b.test/"));
    Form->NewTabMenuClick();
    OpenPage(QStringLiteral("https://c.test/"));
    ASSERT_EQ(TabCount(), 3);
    const struct {
        int Key;
        QByteArray Shown;
    } cases[] = {{Qt::Key_1, "https://a.test/"}, {Qt::Key_2, "https://b.test/"}, {Qt::Key_9, "https://c.test/"},
                 {Qt::Key_1, "https://a.test/"}, {Qt::Key_5, "https://a.test/"}};
    for (const auto& c : cases) {
        // Qt numbers the digit keys in sequence, so the difference is the digit itself and names
        // the case in a failure report.
        SCOPED_TRACE(c.Key - Qt::Key_0);
        // True also for Ctrl+5 with three tabs: the window uses the key up although there is no
        // such tab, and a.test stays on show. The case before it picks a.test so that a wrong jump
        // to the last tab would be seen.
        EXPECT_TRUE(PageKey(K::kekKeyDown, c.Key, Qt::ControlModifier));
        EXPECT_EQ(Frame()->Address, c.Shown);
    }
    PageKey(K::kekKeyDown, Qt::Key_2, Qt::ControlModifier);
    // Closes b.test, the middle tab, so the reopened page cannot be mistaken for a neighbour that
    // happened to become active.
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_W, Qt::ControlModifier));
    ASSERT_TRUE(WaitFor([&] { return TabCount() == 2; }));
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier));
    ASSERT_TRUE(WaitFor([&] { return TabCount() == 3 && Frame()->Address == "https://b.test/"; }))
        << Frame()->Address.toStdString();
}

// The mouse's back and forward buttons go through the history wherever the
// pointer is in the window.
TEST_F(MainWindowUiTest, MouseBackAndForwardButtons)
{
    OpenPage(QStringLiteral("https://a.test/"));
    OpenPage(QStringLiteral("https://b.test/"));
    // Two pages are needed, or there would be no step back. The state of the action shows that the
    // window knows about the history.
    ASSERT_TRUE(Form->Action(TCommand::Back)->isEnabled());
    QTest::mouseClick(Frame()->BrowserPanel, Qt::BackButton);
    EXPECT_EQ(Browser()->GoBackCount, 1);
    ASSERT_TRUE(WaitFor([&] { return Form->Action(TCommand::Forward)->isEnabled(); }));
    // The click goes to a child other than the one before, to show that the buttons are caught for
    // the whole window and not by the page's panel alone.
    QTest::mouseClick(Frame()->AddressEdit, Qt::ForwardButton);
    EXPECT_EQ(Browser()->GoForwardCount, 1);
}

// Pressed and released alone, Alt puts the keyboard into the menu bar.
TEST_F(MainWindowUiTest, AltAloneSelectsTheMenuBar)
{
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    OpenPage(QStringLiteral("https://a.test/"));
    Frame()->AddressEdit->setFocus();
    QTest::keyPress(Frame()->AddressEdit, Qt::Key_Alt);
    QTest::keyRelease(Frame()->AddressEdit, Qt::Key_Alt);
    EXPECT_TRUE(WaitFor([&] { return Form->menuBar()->activeAction() != nullptr; }));
    // Escape leaves the menu bar again, so the keyboard is not still held by it when the window is
    // freed.
    QTest::keyClick(Form->menuBar(), Qt::Key_Escape);
}

TEST_F(MainWindowUiTest, WindowKeysWorkWhicheverChildHasFocus)
{
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    OpenPage(QStringLiteral("https://a.test/"));
    Form->NewTabMenuClick();
    OpenPage(QStringLiteral("https://b.test/"));
    Form->NewTabMenuClick();
    ASSERT_EQ(TabCount(), 3);

    const struct {
        Qt::Key key;
        const char* name;
    } closeKeys[] = {{Qt::Key_W, "Ctrl+W"}, {Qt::Key_F4, "Ctrl+F4"}};
    // Tracks the expected count, which falls by one with each key, so each wait is for exactly one
    // closed tab.
    int tabs = TabCount();
    for (const auto& k : closeKeys) {
        SCOPED_TRACE(k.name);
        // Fetched in each round, because the key closes the tab and its field goes with it. The
        // pointer must not be used after the click.
        QLineEdit* edit = Frame()->AddressEdit;
        edit->setFocus();
        ASSERT_TRUE(WaitFor([&] { return edit->hasFocus(); }));
        QTest::keyClick(edit, k.key, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return TabCount() == tabs - 1; })) << TabCount();
        --tabs;
    }

    // From a button of the toolbar as well, and Ctrl+T and Ctrl+L from there.
    QWidget* reload = Frame()->TopPanel->widgetForAction(Form->Action(TCommand::Reload));
    ASSERT_NE(reload, nullptr);
    reload->setFocus();
    ASSERT_TRUE(WaitFor([&] { return reload->hasFocus(); }));
    QTest::keyClick(reload, Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return TabCount() == 2; }));
    // The focus has moved to some widget of the new tab, and that one gets the key. The test does
    // not need to know which it is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), Frame()->AddressEdit);

    // Editing keys stay with the field.
    Frame()->AddressEdit->setText(QStringLiteral("abc"));
    // Ctrl+A is no command of the window, so it must reach the field and select its text. The
    // unchanged tab count shows that nothing else reacted.
    QTest::keyClick(Frame()->AddressEdit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Frame()->AddressEdit->selectedText(), QStringLiteral("abc"));
    EXPECT_EQ(TabCount(), 2);
}

// Ctrl+F opens the tab's find bar: the count follows typing, Enter,
// Shift+Enter and the arrows; Escape closes it and takes the marks away.
// Ctrl++ / Ctrl+= / Ctrl+- / Ctrl+0 zoom. Each tab keeps its own search and
// zoom, from whichever child the keys come.
TEST_F(MainWindowUiTest, FindAndZoomBelongToTheirTab)
{
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // The text holds the word three times in different cases, so a count of 3 shows that the
    // search ignores case.
    Engine().AddPage(QStringLiteral("https://a.test/"),
                     TFakePage{200, QStringLiteral("Farben"), QStringLiteral("Rot, gelb, rot, blau und ROT"), {}});
    Engine().AddPage(QStringLiteral("https://b.test/"),
                     TFakePage{200, QStringLiteral("Blau"), QStringLiteral("blau und noch einmal blau"), {}});
    OpenPageAsAdded(QStringLiteral("https://a.test/"));
    TWebViewFrame* first = Frame();
    EXPECT_FALSE(first->FindBar->isVisible());

    QTest::keyClick(first->AddressEdit, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(first->FindBar->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), first->FindEdit);
    EXPECT_EQ(first->FindEdit->placeholderText(), QStringLiteral("Suchen"));
    // The bar lies over no part of the page: the page's panel ends above it.
    EXPECT_LE(first->BrowserPanel->geometry().bottom(), first->FindBar->y());
    // Waits for the label, since the engine delivers its result after the key. The text is
    // converted from UTF-8 once here for the expected strings.
    const auto count = [&](TWebViewFrame* f, const char* text) {
        return WaitFor([&] { return f->FindCountLabel->text() == QString::fromUtf8(text); });
    };
    QTest::keyClicks(first->FindEdit, QStringLiteral("rot"));
    EXPECT_TRUE(count(first, "1 von 3")) << first->FindCountLabel->text().toStdString();
    // From match 1 the steps go 2, 3 and then back to 1, so Enter wraps at the end; Shift+Enter
    // goes from 1 to 3 and wraps at the beginning. The Enter key on the number pad carries its own
    // modifier and must count as a plain Enter.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    } steps[] = {{Qt::Key_Return, Qt::NoModifier, "2 von 3"}, {Qt::Key_Enter, Qt::KeypadModifier, "3 von 3"},
                 {Qt::Key_Return, Qt::NoModifier, "1 von 3"}, {Qt::Key_Return, Qt::ShiftModifier, "3 von 3"}};
    for (const auto& step : steps) {
        QTest::keyClick(first->FindEdit, step.key, step.modifiers);
        EXPECT_TRUE(count(first, step.expected)) << step.expected << " / " << first->FindCountLabel->text().toStdString();
    }
    first->FindPreviousBtn->click();
    EXPECT_TRUE(count(first, "2 von 3"));
    first->FindNextBtn->click();
    EXPECT_TRUE(count(first, "3 von 3"));
    // Makes the text "rotx", which is not on the page. Taking the x away is a new search and
    // starts at the first match again, not at match 3 where the user stood before.
    QTest::keyClicks(first->FindEdit, QStringLiteral("x"));
    EXPECT_TRUE(count(first, "Keine Treffer"));
    QTest::keyClick(first->FindEdit, Qt::Key_Backspace);
    EXPECT_TRUE(count(first, "1 von 3"));

    // Zoom from the address field and from the page; the title line says it.
    QTest::keyClick(first->AddressEdit, Qt::Key_Plus, Qt::ControlModifier);
    // The zoom moves along fixed steps: 1.0, 1.1, 1.25, and back to 1.1 with the key from the
    // page. The = key is accepted for zooming in because on some keyboards + needs Shift.
    EXPECT_DOUBLE_EQ(Browser()->ZoomFactor(), 1.1);
    QTest::keyClick(first->AddressEdit, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Browser()->ZoomFactor(), 1.25);
    using K = TWVKeyEventKind;
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_Minus, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(Browser()->ZoomFactor(), 1.1);
    EXPECT_TRUE(first->DocTitleLabel->text().endsWith(QStringLiteral("Zoom 110 %")))
        << first->DocTitleLabel->text().toStdString();

    // A second tab starts with no search and at 100 %; its own keys act on it.
    Form->NewTabMenuClick();
    OpenPageAsAdded(QStringLiteral("https://b.test/"));
    TWebViewFrame* second = Frame();
    ASSERT_NE(second, first);
    // A new tab does not take over the 110 % of the tab it was opened from.
    EXPECT_DOUBLE_EQ(Browser()->ZoomFactor(), 1.0);
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_F, Qt::ControlModifier));
    ASSERT_TRUE(second->FindBar->isVisible());
    EXPECT_TRUE(second->FindEdit->text().isEmpty());
    QTest::keyClicks(second->FindEdit, QStringLiteral("blau"));
    EXPECT_TRUE(count(second, "1 von 2"));
    QTest::keyClick(second->FindEdit, Qt::Key_Minus, Qt::ControlModifier);
    // One step below 1.0 is 0.9. The key was typed into the find field, so the window's keys work
    // from there as well, while letters stay with the field.
    EXPECT_DOUBLE_EQ(Browser()->ZoomFactor(), 0.9);

    // Back in the first tab: its text, its count, its zoom.
    Form->SwitchTab(-1);
    ASSERT_EQ(Frame(), first);
    EXPECT_TRUE(first->FindBar->isVisible());
    EXPECT_EQ(first->FindEdit->text(), QStringLiteral("rot"));
    EXPECT_EQ(first->FindCountLabel->text(), QStringLiteral("1 von 3"));
    EXPECT_DOUBLE_EQ(Browser()->ZoomFactor(), 1.1);

    // Escape closes the bar, ends the search and gives the page the focus;
    // the text stays for the next Ctrl+F, which searches it again.
    first->FindEdit->setFocus();
    QTest::keyClick(first->FindEdit, Qt::Key_Escape);
    EXPECT_FALSE(first->FindBar->isVisible());
    // The last call hands the engine an empty text, which ends the search and clears the marks in
    // the page. Hiding the bar alone would leave them.
    EXPECT_EQ(Browser()->FindCalls.last(), QString());
    EXPECT_TRUE(first->FindCountLabel->text().isEmpty());
    EXPECT_EQ(first->FindEdit->text(), QStringLiteral("rot"));
    QTest::keyClick(first->AddressEdit, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(first->FindBar->isVisible());
    // The kept text is selected, so typing replaces it and Enter searches for it again.
    EXPECT_EQ(first->FindEdit->selectedText(), QStringLiteral("rot"));
    EXPECT_TRUE(count(first, "1 von 3"));
    first->FindCloseBtn->click();
    EXPECT_FALSE(first->FindBar->isVisible());

    // Ctrl+0: 100 % again, and no marker; the ends of the scale hold.
    QTest::keyClick(first->AddressEdit, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Browser()->ZoomFactor(), 1.0);
    EXPECT_FALSE(first->DocTitleLabel->text().contains(QStringLiteral("Zoom")));
    for (int i = 0; i < 30; ++i)
        Form->ZoomPage(1);
    // Thirty steps are more than the scale has, so the factor stops at 5.0, and after thirty steps
    // down at 0.25. The second tab still has its 0.9, so these sixty steps touched the active tab
    // alone.
    EXPECT_DOUBLE_EQ(Browser()->ZoomFactor(), 5.0);
    for (int i = 0; i < 30; ++i)
        Form->ZoomPage(-1);
    EXPECT_DOUBLE_EQ(Browser()->ZoomFactor(), 0.25);
    Form->SwitchTab(1);
    EXPECT_DOUBLE_EQ(Browser()->ZoomFactor(), 0.9);
}

// A new page takes the marks away: the old count goes; a search after it
// counts in the new page.
TEST_F(MainWindowUiTest, FindCountsInThePageShownNow)
{
    Engine().AddPage(QStringLiteral("https://a.test/"),
                     TFakePage{200, QStringLiteral("A"), QStringLiteral("eins zwei eins"), {}});
    Engine().AddPage(QStringLiteral("https://b.test/"),
                     TFakePage{200, QStringLiteral("B"), QStringLiteral("eins"), {}});
    OpenPageAsAdded(QStringLiteral("https://a.test/"));
    // Opens the find bar by its command instead of by key. The first page has two matches and the
    // second has one, so the counts tell which page was searched.
    Form->FindInPage();
    QTest::keyClicks(Frame()->FindEdit, QStringLiteral("eins"));
    ASSERT_TRUE(WaitFor([&] { return Frame()->FindCountLabel->text() == QStringLiteral("1 von 2"); }));
    OpenPageAsAdded(QStringLiteral("https://b.test/"));
    EXPECT_TRUE(Frame()->FindCountLabel->text().isEmpty());
    // Nothing is typed again: Enter with the kept text starts a new search in the page shown now.
    QTest::keyClick(Frame()->FindEdit, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return Frame()->FindCountLabel->text() == QStringLiteral("1 von 1"); }))
        << Frame()->FindCountLabel->text().toStdString();
    // Without a browser nothing is searched and nothing breaks.
    Frame()->DiscardBrowser();
    // The browser can go while the bar stays open. The label is emptied, and Enter in the field
    // must cope with there being nothing to search.
    EXPECT_TRUE(Frame()->FindCountLabel->text().isEmpty());
    QTest::keyClick(Frame()->FindEdit, Qt::Key_Return);
    Pump(20);
    EXPECT_TRUE(Frame()->FindCountLabel->text().isEmpty());
}

// The key works as a toggle: the same key leaves full screen again. With Ctrl it is left to the
// page. An F11 with Alt is checked among the other keys above.
TEST_F(MainWindowUiTest, F11TogglesFullScreenFromThePageButNotWithCtrl)
{
    OpenPage(QStringLiteral("https://a.test/"));
    using K = TWVKeyEventKind;
    EXPECT_FALSE(PageKey(K::kekKeyDown, Qt::Key_F11, Qt::ControlModifier));
    EXPECT_FALSE(Form->Action(TCommand::FullScreen)->isChecked());
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_F11));
    EXPECT_TRUE(Form->Action(TCommand::FullScreen)->isChecked());
    EXPECT_TRUE(PageKey(K::kekKeyDown, Qt::Key_F11));
    EXPECT_FALSE(Form->Action(TCommand::FullScreen)->isChecked());
}

// ---------------------------------------------------------------- files

TEST_F(MainWindowUiTest, DroppedFiles)
{
    ASSERT_TRUE(Form->EnsureBrowser());
    const QString html = WriteFile(QStringLiteral("a.html"), "<title>A</title>");
    const QString docx = WriteFile(QStringLiteral("b.docx"), "PK");
    const int before = Browser()->Navigations.size();

    Form->FormDropFiles({html, docx});
    EXPECT_EQ(Message(), QByteArray("Nur 1 Datei möglich."));
    EXPECT_EQ(Browser()->Navigations.size(), before);

    Form->FormDropFiles({docx});
    EXPECT_EQ(Message(), QByteArray("Kann diesen Datei-Typ nicht öffnen."));
    EXPECT_EQ(Browser()->Navigations.size(), before);

    Form->FormDropFiles({html});
    // A file that opens takes the refusal of the one before away, so the message does not stand
    // over the page it has nothing to do with.
    EXPECT_EQ(Message(), QByteArray());
    ASSERT_EQ(Browser()->Navigations.size(), before + 1);
    EXPECT_EQ(Browser()->Navigations.last(), QUrl::fromLocalFile(html).toString(QUrl::FullyEncoded));
}

// A QLineEdit accepts dropped text by itself and would insert the path. The window has to step in
// before the field does, for the drag as well as for the drop.
TEST_F(MainWindowUiTest, AFileDroppedOnTheAddressFieldIsOpenedNotTyped)
{
    ASSERT_TRUE(Form->EnsureBrowser());
    const QString html = WriteFile(QStringLiteral("d.html"), "<title>D</title>");
    const int before = Browser()->Navigations.size();
    QLineEdit* edit = Frame()->AddressEdit;
    edit->clear();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(html)});
    // File managers usually send the path as text along with the address. Without this line the
    // field would have nothing to type, and the test could not fail.
    data.setText(html);
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    // A drag that is not accepted on entering would end there in real use, and no drop would
    // follow. The event is sent by hand here, so acceptance is checked on its own.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);

    ASSERT_EQ(Browser()->Navigations.size(), before + 1);
    EXPECT_EQ(Browser()->Navigations.last(), QUrl::fromLocalFile(html).toString(QUrl::FullyEncoded));
}

TEST_F(MainWindowUiTest, OpenFileMenuOpensTheChosenFileAndRefusesOtherTypes)
{
    // No browser exists yet. The refusal comes before one is started, and the message has to be
    // shown by the window itself.
    const QString doc = WriteFile(QStringLiteral("c.doc"), "x");
    Form->Answers << doc;
    Form->OpenFileMenuClick();
    EXPECT_EQ(Message(), QByteArray("Kann diesen Datei-Typ nicht öffnen."));

    const QString txt = WriteFile(QStringLiteral("c.txt"), "x");
    Form->Answers << txt;
    Form->OpenFileMenuClick();
    // The accepted file has started the browser that it needed. ASSERT, because the next line
    // reads from it.
    ASSERT_NE(Browser(), nullptr);
    EXPECT_EQ(Browser()->Navigations.last(), QUrl::fromLocalFile(txt).toString(QUrl::FullyEncoded));

    const int before = Browser()->Navigations.size();
    Form->OpenFileMenuClick(); // cancelled
    EXPECT_EQ(Browser()->Navigations.size(), before);
}

// ---------------------------------------------------------------- placement

TEST_F(MainWindowUiTest, FullScreenAndBack)
{
    ASSERT_TRUE(Form->EnsureBrowser());
    // The four numbers are the edges left, top, right and bottom, so the window is 1000 x 700. The
    // bounds are read back and not assumed, since the window system may shift them.
    Form->SetWindowBounds({100, 50, 1100, 750});
    const TBoundsRect before = Form->WindowBounds();
    // The native window must stay the same through both changes. A new one would cut off the
    // page's view, which is tied to it.
    const WId native = Form->winId();

    Form->FullScreenMenuClick();
    EXPECT_TRUE(Form->Action(TCommand::FullScreen)->isChecked());
    EXPECT_TRUE(Form->isFullScreen());
    EXPECT_TRUE(WaitFor([&] { return Form->geometry() == Form->screen()->geometry(); }))
        << Form->geometry().width() << "x" << Form->geometry().height();
    EXPECT_TRUE(Form->menuBar()->isHidden());
    EXPECT_TRUE(Frame()->TopPanel->isHidden());
    // The navigation area is only out of the way, not switched off.
    EXPECT_TRUE(Form->Action(TCommand::NavigationVisible)->isChecked());
    EXPECT_EQ(Form->winId(), native);

    Form->FullScreenMenuClick();
    EXPECT_FALSE(Form->Action(TCommand::FullScreen)->isChecked());
    EXPECT_FALSE(Form->isFullScreen());
    EXPECT_TRUE(WaitFor([&] { return Form->WindowBounds() == before; }));
    EXPECT_FALSE(Form->menuBar()->isHidden());
    EXPECT_FALSE(Frame()->TopPanel->isHidden());
    EXPECT_EQ(Form->winId(), native);

    // A hidden navigation area stays hidden through full screen and back.
    Form->NavigationVisibleMenuClick();
    Form->FullScreenMenuClick();
    Form->FullScreenMenuClick();
    EXPECT_TRUE(Frame()->TopPanel->isHidden());
    // Leaving full screen brings the toolbar back only if the user had it switched on, so the
    // switch and the state in full screen have to be kept apart.
    EXPECT_FALSE(Form->Action(TCommand::NavigationVisible)->isChecked());
}

TEST_F(MainWindowUiTest, HalfScreensAndMiddleOfA1920x1040WorkArea)
{
    Form->ScreenRightMenuClick();
    // Half of 1920 is 960, so the right half runs from 960 to 1920 over the full height of 1040.
    // The bounds are edges, not width and height.
    EXPECT_EQ(Form->WindowBounds(), (TBoundsRect{960, 0, 1920, 1040}));
    Form->MidScreenMenuClick();
    // The middle position leaves 200 px on either side, 20 above and 60 below, which makes a
    // window of 1520 x 960.
    EXPECT_EQ(Form->WindowBounds(), (TBoundsRect{200, 20, 1720, 980}));
    Form->ScreenLeftMenuClick();
    EXPECT_EQ(Form->WindowBounds(), (TBoundsRect{0, 0, 960, 1040}));
    EXPECT_FALSE(Form->Action(TCommand::FullScreen)->isChecked());

    // The halves count from the left edge of the work area: 1920 + 1280 / 2 = 2560, up to 1920 +
    // 1280 = 3200. A computation from zero would put the window on the other monitor.
    Form->WorkArea = QRect(1920, 0, 1280, 1024); // primary monitor right of another
    Form->ScreenRightMenuClick();
    EXPECT_EQ(Form->WindowBounds(), (TBoundsRect{2560, 0, 3200, 1024}));
}

// Uses a window of its own, because the one of the fixture has already been shown. The expected
// size is computed with the same core function, so the test checks that the window passes its own
// size and the screen's work area to it.
TEST_F(MainWindowUiTest, StartSizeRule)
{
    TTestForm1 form;
    EXPECT_EQ(form.size(), QSize(980, 600));
    // The rule itself is core's; the window takes the work area of its screen.
    AdjustStartSize(&form);
    const QSize area = form.screen()->availableGeometry().size();
    EXPECT_EQ(form.size(), AdjustedStartSize(QSize(980, 600), area));
}

// ---------------------------------------------------------------- messages

TEST_F(MainWindowUiTest, StatusMessageWithoutAFrameIsABarAtTheTopOfTheWindow)
{
    ASSERT_EQ(Form->TabBar, nullptr);
    Form->resize(900, 700);
    Pump(20);
    Form->ShowStatusMessage("Hallo Welt");
    ASSERT_TRUE(Form->MessagePanel);
    EXPECT_FALSE(Form->MessagePanel->isHidden());
    EXPECT_EQ(Form->MessagePanel->MessageText, QByteArray("Hallo Welt"));
    const QWidget* area = Form->MessagePanel->parentWidget();
    // QRect::right() is left + width - 1, so a panel across the whole area ends at width - 1. The
    // small margins allow for a border, and the limit on the height tells a bar from a panel that
    // fills the window.
    auto docked = [&] {
        const QRect r = Form->MessagePanel->geometry();
        return r.top() <= 2 && r.left() <= 2 && r.right() >= area->width() - 3 && r.height() < area->height() / 2;
    };
    Pump(20);
    EXPECT_TRUE(docked()) << Form->MessagePanel->geometry().x() << "," << Form->MessagePanel->geometry().y() << " "
                          << Form->MessagePanel->width() << "x" << Form->MessagePanel->height();
    Form->resize(700, 500);
    Pump(20);
    EXPECT_TRUE(docked());

    // Once a frame shows a message, the window's own goes.
    ASSERT_TRUE(Form->EnsureBrowser());
    Form->ShowStatusMessage("Im Rahmen");
    // The pointer itself is empty, so the panel has been freed and not merely hidden. An old
    // message of the window can therefore not reappear over the frame.
    EXPECT_FALSE(Form->MessagePanel);
    EXPECT_EQ(Message(), QByteArray("Im Rahmen"));
    Form->HideStatusMessage();
    EXPECT_EQ(Message(), QByteArray());
}

// A frame's message is a bar between the toolbar and the page, as wide as
// the frame: the page gives it room and nothing of the page lies under it.
// A long text wraps to the frame's width; closing the bar gives the room back.
TEST_F(MainWindowUiTest, FrameMessageIsABarThatCoversNoneOfThePage)
{
    Form->resize(900, 700);
    OpenPage(QStringLiteral("https://a.test/"));
    TWebViewFrame* frame = Frame();
    const QRect pageBefore = frame->BrowserPanel->geometry();
    ASSERT_FALSE(pageBefore.isEmpty());

    QByteArray text = "Eine Meldung";
    // Repeats the words until the text is too long for one line at either of the two widths used
    // here.
    for (int i = 0; i < 30; ++i)
        text += " mit vielen Worten";
    Form->ShowStatusMessage(text);
    Pump(20);
    ASSERT_TRUE(frame->MessagePanel && frame->MessagePanel->isVisible());
    const QRect bar = frame->MessagePanel->geometry();
    const QRect page = frame->BrowserPanel->geometry();
    EXPECT_FALSE(bar.intersects(page)) << bar.y() << "+" << bar.height() << " against page at " << page.y();
    EXPECT_FALSE(bar.intersects(frame->TopPanel->geometry()));
    // QRect::bottom() is top + height - 1, the last row inside, so the bar begins exactly one row
    // below the toolbar, with neither gap nor overlap.
    EXPECT_EQ(bar.top(), frame->TopPanel->geometry().bottom() + 1);
    EXPECT_EQ(bar.width(), frame->width());
    EXPECT_GT(bar.height(), 2 * frame->MessagePanel->fontMetrics().height()) << "wrapped to more than one line";
    EXPECT_EQ(page.top(), bar.bottom() + 1);
    // The lower edge stays where it was: the page gets shorter and is not pushed down, so nothing
    // of it leaves the window.
    EXPECT_EQ(page.bottom(), pageBefore.bottom());

    // Narrower, the text takes more lines; still nothing overlaps.
    Form->resize(700, 700);
    Pump(20);
    EXPECT_EQ(frame->MessagePanel->width(), frame->width());
    EXPECT_GT(frame->MessagePanel->height(), bar.height());
    EXPECT_FALSE(frame->MessagePanel->geometry().intersects(frame->BrowserPanel->geometry()));

    Form->HideStatusMessage();
    Pump(20);
    EXPECT_EQ(frame->BrowserPanel->geometry().top(), pageBefore.top());
}

// The lookup of the helper is repeated at each attempt. After the first message was closed,
// another command that needs a browser has to report the same cause and must not fail silently.
TEST_F(MainWindowUiTest, MissingEngineHelperIsReportedAtEveryAttempt)
{
    Engine().HelperPath = Temp.filePath(QStringLiteral("gone/QtWebEngineProcess"));
    EXPECT_FALSE(Form->EnsureBrowser());
    const QByteArray expected = "File missing: " + Engine().HelperPath.toUtf8();
    EXPECT_EQ(Message(), expected);
    Form->HideStatusMessage();
    Form->DeleteCookiesMenuClick();
    EXPECT_EQ(Message(), expected);
    // The path is stored only after it was found. Left empty, it makes the next attempt look
    // again, so the program works as soon as the file is there.
    EXPECT_TRUE(Form->WebViewConfig.HelperProcessPath.isEmpty());
}

TEST_F(MainWindowUiTest, NewTabWithTheHelperMissingShowsTheMessageOnTheWindow)
{
    ASSERT_TRUE(Form->EnsureBrowser());
    TWebViewFrame* first = Frame();
    // The first browser has stored the path it found. Clearing it forces a new lookup, which now
    // fails.
    Form->WebViewConfig.HelperProcessPath.clear();
    Engine().HelperPath = Temp.filePath(QStringLiteral("gone/QtWebEngineProcess"));
    EXPECT_EQ(Form->NewBrowserFrame(), nullptr);
    // The first tab's frame has already given way for the new one, so a message in that frame
    // would not be seen. It has to appear on the window.
    EXPECT_TRUE(first->isHidden());
    ASSERT_TRUE(Form->MessagePanel);
    EXPECT_EQ(Form->MessagePanel->MessageText, "File missing: " + Engine().HelperPath.toUtf8());
}

// ---------------------------------------------------------------- addresses

struct TOpenCase {
    QByteArray Text;
    // Refused answers with a message and a beep, Ignored does nothing at all, and the other two
    // load an address. Only they use Target.
    enum { Refused, Ignored, Navigated, Searched } Outcome;
    QString Target; // Navigated: the engine's address; Searched: the query part
};

// Runs one text after another through the same frame. Counting navigations and beeps before each
// call shows what that call alone has caused.
TEST_F(MainWindowUiTest, OpenAddressForEachKind)
{
    ASSERT_TRUE(Form->EnsureBrowser());
    Form->SearchEndpoint = "http://search.test:8080";
    // The long text has 16384 + 1 bytes. "a\x01" and "b" are separate literals, because in one
    // literal the b would be read as another digit of the hexadecimal escape. Desktop and docs are
    // shortcuts when they stand alone, whatever their case and blanks; desktop/x is a search.
    const QList<TOpenCase> cases = {
        {"", TOpenCase::Ignored, {}},                                     // 2 empty
        {QByteArray(16385, 'a'), TOpenCase::Refused, {}},                 // 3 too long
        {"a\x01" "b", TOpenCase::Refused, {}},                            // 4 control byte
        {"  Desktop ", TOpenCase::Navigated, QUrl::fromLocalFile(DesktopFolder(false)).toString(QUrl::FullyEncoded)},
        {"  DOCS  ", TOpenCase::Navigated, QUrl::fromLocalFile(DocumentsFolder()).toString(QUrl::FullyEncoded)},
        {"desktop/x", TOpenCase::Searched, QStringLiteral("desktop%2Fx")}, // 1 not an address
        {"mailto:x", TOpenCase::Searched, QStringLiteral("mailto%3Ax")},
        {"https://host.test/p?q=1", TOpenCase::Navigated, QStringLiteral("https://host.test/p?q=1")}, // 5
        {" example.test ", TOpenCase::Navigated, QStringLiteral("https://example.test")},             // 6
        {"/tmp/a.html", TOpenCase::Navigated, QStringLiteral("file:///tmp/a.html")},                 // 7
        {"/tmp/a b.html", TOpenCase::Navigated, QStringLiteral("file:///tmp/a%20b.html")},          // a path, blanks and all
        {"two words", TOpenCase::Searched, QStringLiteral("two+words")},                              // 9
    };
    for (const TOpenCase& c : cases) {
        // Shortened, so the long text does not flood the report of a failure.
        SCOPED_TRACE(c.Text.left(40).toStdString());
        // Removes what the case before may have left, or its message would be taken for that of
        // this case.
        Form->HideStatusMessage();
        const int navigations = Browser()->Navigations.size();
        const int beeps = Form->Beeps;
        const bool result = Form->OpenAddress(Frame(), c.Text);
        switch (c.Outcome) {
        case TOpenCase::Refused:
            EXPECT_FALSE(result);
            EXPECT_EQ(Message(), InvalidAddressMessage);
            EXPECT_EQ(Form->Beeps, beeps + 1);
            EXPECT_EQ(Browser()->Navigations.size(), navigations);
            break;
        case TOpenCase::Ignored:
            EXPECT_FALSE(result);
            EXPECT_EQ(Message(), QByteArray());
            EXPECT_EQ(Form->Beeps, beeps);
            EXPECT_EQ(Browser()->Navigations.size(), navigations);
            break;
        case TOpenCase::Navigated:
            EXPECT_TRUE(result);
            ASSERT_EQ(Browser()->Navigations.size(), navigations + 1);
            // Both sides go through QUrl, so a difference in encoding that means the same address
            // does not count.
            EXPECT_EQ(QUrl(Browser()->Navigations.last()).toString().toStdString(),
                      QUrl(c.Target).toString().toStdString());
            break;
        case TOpenCase::Searched:
            EXPECT_TRUE(result);
            ASSERT_EQ(Browser()->Navigations.size(), navigations + 1);
            // The path and the parameter for the category come from the program, and the endpoint
            // supplies just scheme, host and port. Blanks in the search text become +, other
            // special characters are percent-encoded.
            EXPECT_EQ(Browser()->Navigations.last(),
                      QStringLiteral("http://search.test:8080/do/dsearch?q=") + c.Target
                          + QStringLiteral("&cat=web"));
            break;
        }
    }
}

TEST_F(MainWindowUiTest, OpenAddressStartsTheBrowserItNeeds)
{
    // Makes the tab without its browser, a state that also occurs when a browser could not be
    // started. OpenAddress has to start one by itself and then load the address.
    Form->EnsureTabBarAndFrame();
    ASSERT_EQ(Frame()->Browser(), nullptr);
    EXPECT_TRUE(Form->OpenAddress(Frame(), "https://host.test/"));
    ASSERT_NE(Browser(), nullptr);
    EXPECT_EQ(Browser()->Navigations.last(), QStringLiteral("https://host.test/"));
    // A missing frame is answered with false and no beep or message is expected; the caller need
    // not check for it first.
    EXPECT_FALSE(Form->OpenAddress(nullptr, "https://host.test/"));
}

TEST_F(MainWindowUiTest, GoToAddressShowsTheLogOnlyWhenThereIsOne)
{
    ASSERT_TRUE(Form->EnsureBrowser());
    // Blanks and upper case do not matter for the program's own addresses. Nothing has been
    // logged, so there is nothing to show, and the beep takes the place of an empty page.
    Form->GoToAddress(" LANTERNVIEW:LOG ");
    EXPECT_EQ(Form->Beeps, 1); // nothing logged yet
    EXPECT_TRUE(Browser()->Navigations.isEmpty());

    OpenPage(QStringLiteral("https://a.test/"));
    Form->GoToAddress("LANTERNVIEW:LOG");
    // Served from the log under its own address, which the field shows.
    ASSERT_TRUE(WaitFor([&] { return Frame()->Address == LogAddress; }));
    EXPECT_EQ(Frame()->AddressEdit->text(), QStringLiteral("lanternview:log"));
    // The page is not handed over as an HTML string. Under its own address it can be reloaded,
    // bookmarked in the tab's history and reopened after closing.
    EXPECT_TRUE(Browser()->HtmlStrings.isEmpty());
    EXPECT_TRUE(Engine().FakeLoader().InternalPage(QStringLiteral("log"), QString()).contains("https://a.test/"));

    OpenPage(QStringLiteral("https://b.test/"));
    Form->ClearLogMenuClick();
    // Clearing frees the log and does not just empty it. Null therefore means "no log", the same
    // state as in a window that has loaded nothing, and the address beeps once more.
    EXPECT_EQ(Form->WebViewConfig.RequestLog, nullptr);
    Form->GoToAddress("lanternview:log");
    EXPECT_EQ(Form->Beeps, 2);
}

TEST_F(MainWindowUiTest, ScriptAddressesAreRefusedWithABeepAlsoOnTheLogPage)
{
    OpenPage(QStringLiteral("https://a.test/"));
    // The log page is put on show first, because it is made by the program, and a script run there
    // would act inside that page.
    Form->GoToAddress("LANTERNVIEW:LOG");
    ASSERT_TRUE(WaitFor([&] { return Frame()->Address == LogAddress; }));
    const qsizetype navigations = Browser()->Navigations.size();
    const qsizetype scripts = Browser()->ScriptCalls.size();
    const int beeps = Form->Beeps;
    for (const QByteArray& text : {QByteArray("javascript:alert(document.body.innerHTML)"),
                                  QByteArray("  JavaScript:void(0)"), QByteArray("vbscript:MsgBox(1)")}) {
        Form->GoToAddress(text);
        EXPECT_FALSE(Form->OpenAddress(Frame(), text));
    }
    // Three texts, each tried by two ways, give six beeps. Neither navigations nor script calls
    // may grow, so the text reaches the engine by no route.
    EXPECT_EQ(Form->Beeps, beeps + 6);
    EXPECT_EQ(Browser()->Navigations.size(), navigations);
    EXPECT_EQ(Browser()->ScriptCalls.size(), scripts);
}

TEST_F(MainWindowUiTest, ShowLogMenuOpensTheLogInANewTab)
{
    OpenPage(QStringLiteral("https://a.test/"));
    Form->ShowLogMenuClick();
    // Checked without waiting: the command makes the tab at once, and just its content arrives
    // later.
    EXPECT_EQ(TabCount(), 2);
    ASSERT_TRUE(WaitFor([&] { return Frame()->Address == LogAddress; }));
    EXPECT_EQ(Frame()->AddressEdit->text(), QStringLiteral("lanternview:log"));
}

// One log tab: the menu shows it again, fresh; clearing the log and reloading
// the tab show the log as it is then.
TEST_F(MainWindowUiTest, TheOpenLogTabIsReusedAndFollowsTheLog)
{
    OpenPage(QStringLiteral("https://a.test/"));
    TFrameBase* first = Form->ActiveBrowserFrame();
    Form->ShowLogMenuClick();
    ASSERT_TRUE(WaitFor([&] { return Frame()->Address == LogAddress; }));
    TWebViewSimpleFrame* logTab = Frame();
    // Taken from the log tab's browser. The later checks count upward from here, so they see
    // reloads of this tab and no others.
    const qsizetype logLoads = Browser()->Navigations.count(QStringLiteral("lanternview:log"));

    // Goes back to the first tab and loads another page there, which adds an entry that the log
    // tab does not show yet.
    Form->TabBar->changeToFrame(first, false);
    OpenPage(QStringLiteral("https://b.test/"));
    Form->ShowLogMenuClick();
    EXPECT_EQ(TabCount(), 2);
    // The same frame is active again, so the tab was found and reused. The raised count proves
    // that it was also loaded afresh.
    ASSERT_EQ(Frame(), logTab);
    EXPECT_EQ(Browser()->Navigations.count(QStringLiteral("lanternview:log")), logLoads + 1) << "shown fresh";
    // Asks the scheme for the page just as the engine would and so gets the log as it is at the
    // time of the call.
    auto shownLog = [&] { return Engine().FakeLoader().InternalPage(QStringLiteral("log"), QString()); };
    EXPECT_TRUE(shownLog().contains("https://b.test/"));

    Form->ClearLogMenuClick();
    EXPECT_EQ(Browser()->Navigations.count(QStringLiteral("lanternview:log")), logLoads + 2) << "refreshed";
    // With a log tab open, an empty log is shown as a page that says so. Without this the tab
    // would go on showing entries that no longer exist.
    EXPECT_EQ(shownLog(), BuildEmptyLogPage());
    EXPECT_EQ(Form->Beeps, 0);
    // With the log tab open, the menu shows the empty log there.
    Form->ShowLogMenuClick();
    EXPECT_EQ(TabCount(), 2);
    EXPECT_EQ(Form->Beeps, 0);
}

TEST_F(MainWindowUiTest, ALongLogOpensOnItsNewestPageWithLinksToOlderOnes)
{
    OpenPage(QStringLiteral("https://a.test/"));
    // Written directly into the log, which is far faster than loading 2500 pages. The number is
    // large enough for a page 2 that has neighbours on both sides.
    for (int i = 0; i < 2500; ++i)
        AddLogEntry(Form->WebViewConfig, "GET", "https://e" + QByteArray::number(i) + ".test/", 0);
    Form->GoToAddress("lanternview:log");
    ASSERT_TRUE(WaitFor([&] { return Frame()->Address == LogAddress; }));
    EXPECT_TRUE(Browser()->HtmlStrings.isEmpty()) << "served by the scheme, not as a string";
    // The scheme serves every page from the log as it is when asked.
    const QByteArray second = Engine().FakeLoader().InternalPage(QStringLiteral("log"), QStringLiteral("page=2"));
    // Page 1 holds the newest entries, so the link to newer ones leads to the lower number and the
    // link to older ones to the higher. The bytes are UTF-8 for ä.
    EXPECT_TRUE(second.contains("href=\"lanternview:log?page=1\">neuere Eintr\xC3\xA4ge</a>"));
    EXPECT_TRUE(second.contains("href=\"lanternview:log?page=3\">\xC3\xA4ltere Eintr\xC3\xA4ge</a>"));
    ASSERT_TRUE(Browser()->Navigate(QStringLiteral("lanternview:log?page=3")));
    ASSERT_TRUE(WaitFor([&] { return Frame()->Address == "lanternview:log?page=3"; }));
    Form->ClearLogMenuClick();
    // After clearing, any page number has nothing to show and leads to the empty page instead of
    // an error.
    EXPECT_EQ(Engine().FakeLoader().InternalPage(QStringLiteral("log"), QStringLiteral("page=1")), BuildEmptyLogPage());
}

TEST_F(MainWindowUiTest, ExportWritesCsvOrHarByTheChosenName)
{
    Engine().AddPage(QStringLiteral("https://a.test/"),
                     TFakePage{200, QStringLiteral("Seite"), QStringLiteral("Text"),
                               {QStringLiteral("https://a.test/s.js"), QStringLiteral("https://ads.test/x.png")}});
    QFile list(ProgramDir + QLatin1String("libs/Blocklist.htm"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("127.0.0.1 ads.test\n");
    list.close();
    // Reads the block list written above, so that the request to ads.test is refused and the log
    // has a blocked entry.
    Form->FormCreate();
    OpenPageAsAdded(QStringLiteral("https://a.test/"));

    const QString csv = Temp.filePath(QStringLiteral("log.csv"));
    const QString har = Temp.filePath(QStringLiteral("log.har"));
    // The command is called twice with the same set-up; the ending of the chosen name alone
    // decides between the two formats.
    Form->Answers << csv << har;
    Form->ExportLogMenuClick();
    Form->ExportLogMenuClick();
    ASSERT_EQ(Form->Proposed.size(), 2);
    // The proposed name carries date and time, so the digits are matched as a pattern and not
    // compared with a fixed value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Lanternview-Log-\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d\\.csv$"))
                    .match(Form->Proposed[0]).hasMatch()) << Form->Proposed[0].toStdString();
    EXPECT_EQ(Form->LogExportDialog()->nameFilters(),
              QStringList({QStringLiteral("CSV-Datei (*.csv)"), QStringLiteral("HAR-Datei (*.har)")}));

    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csvFile.readAll().split('\n');
    // The lines end in \r\n. Splitting at \n leaves the \r at the end of each line and one empty
    // piece after the last: 1 + 3 + 1 = 5.
    ASSERT_EQ(lines.size(), 5) << "header, three requests, the end of the last line";
    EXPECT_EQ(lines[0], "time,method,status,reason,type,tab,url\r");
    EXPECT_TRUE(lines[1].endsWith(",GET,passed,,document,1,https://a.test/\r")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(",GET,passed,,script,1,https://a.test/s.js\r")) << lines[2].toStdString();
    // The blocked request is logged with its reason and type, in the order in which the page
    // asked. In the HAR file it is the entry with index 2 and marked by _blocked.
    EXPECT_TRUE(lines[3].endsWith(",GET,blocked,blocklist,image,1,https://ads.test/x.png\r")) << lines[3].toStdString();

    QFile harFile(har);
    ASSERT_TRUE(harFile.open(QIODevice::ReadOnly));
    const QJsonArray entries =
        QJsonDocument::fromJson(harFile.readAll()).object().value("log").toObject().value("entries").toArray();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[2].toObject().value("_blocked").toBool());
    EXPECT_EQ(Message(), "Log gespeichert: " + QFileInfo(har).fileName().toUtf8());
}

// A success says so and goes away by itself; a failure names its reason
// and stays until it is closed with its "×".
TEST_F(MainWindowUiTest, ActionsConfirmThemselves)
{
    // Shortens the time a confirmation stays, so the test need not wait for the real one. The
    // limit of 2000 ms in the loop leaves ample room.
    Form->ConfirmationMs = 300;
    OpenPage(QStringLiteral("https://a.test/"));
    const struct {
        std::function<void()> action;
        QByteArray says;
    } successes[] = {
        {[&] { Form->DeleteCookiesMenuClick(); }, "Alle Cookies gel\xC3\xB6scht"},
        {[&] { Form->ClearCacheMenuClick(); }, "Cache gel\xC3\xB6scht"},
        {[&] { Form->ClearLogMenuClick(); }, "Log gel\xC3\xB6scht"},
        {[&] { Form->ExportLogTo(Temp.filePath(QStringLiteral("log.csv")).toUtf8()); }, "Log gespeichert: log.csv"},
    };
    for (const auto& c : successes) {
        SCOPED_TRACE(c.says.toStdString());
        c.action();
        EXPECT_EQ(Message(), c.says);
        // Waiting for the message to go also separates the cases: each next confirmation starts
        // with no message on show.
        EXPECT_TRUE(WaitFor([&] { return Message().isEmpty(); }, 2000));
    }
    EXPECT_EQ(Browser()->DeleteCookiesCount, 1);
    EXPECT_EQ(Browser()->ClearCacheCount, 1);

    // A message that took the confirmation's place stays.
    Form->ClearLogMenuClick();
    const QString missing = Temp.filePath(QStringLiteral("kein Ordner/log.csv"));
    EXPECT_FALSE(Form->ExportLogTo(missing.toUtf8()));
    const QByteArray failure = "Das Log konnte nicht gespeichert werden: " + missing.toUtf8() + " (Ordner nicht gefunden)";
    EXPECT_EQ(Message(), failure);
    // Twice the time of a confirmation. The timer of the replaced message runs out meanwhile and
    // must not take the failure away, since the user may not have read it.
    Pump(600);
    EXPECT_EQ(Message(), failure);
    // The "×" closes it.
    TTextPanel* panel = Frame()->MessagePanel;
    ASSERT_TRUE(panel && panel->CloseMark);
    EXPECT_TRUE(panel->CloseMark->isVisible());
    EXPECT_EQ(panel->CloseMark->text(), QString::fromUtf8("\xC3\x97"));
    // The closing mark has to stay inside the panel, or a long path in the message could push it
    // out of reach.
    EXPECT_LE(panel->CloseMark->geometry().right(), panel->width());
    panel->CloseMark->click();
    EXPECT_EQ(Message(), QByteArray());
}

TEST_F(MainWindowUiTest, AFailedExportKeepsTheOldFileAndSaysSo)
{
    OpenPage(QStringLiteral("https://a.test/"));
    const QString target = Temp.filePath(QStringLiteral("old.csv"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // A folder cannot be written as a file; the old file elsewhere stays.
    const QString folder = Temp.filePath(QStringLiteral("folder.csv"));
    // A folder with the name of the target makes writing fail on any machine and for any user,
    // unlike missing rights, which do not stop an administrator.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(Form->ExportLogTo(folder.toUtf8()));
    EXPECT_EQ(Message(), "Das Log konnte nicht gespeichert werden: " + folder.toUtf8() + " (ein Ordner dieses Namens besteht)");
    // The same command with a target that can be written replaces the old content completely; the
    // file then begins with the header line of the CSV.
    EXPECT_TRUE(Form->ExportLogTo(target.toUtf8()));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_TRUE(old.readAll().startsWith("time,method"));
    Form->Answers.clear();
    Form->ExportLogMenuClick(); // cancelled: nothing happens
}

TEST_F(MainWindowUiTest, TitleLineAndTabShowRefusalsAndSwitchesAtOnce)
{
    QFile list(ProgramDir + QLatin1String("libs/Blocklist.htm"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("127.0.0.1 ads.test\n");
    list.close();
    Form->FormCreate();
    Engine().AddPage(QStringLiteral("https://a.test/"),
                     TFakePage{200, QStringLiteral("Seite"), QStringLiteral("Text"),
                               {QStringLiteral("https://ads.test/1.png"), QStringLiteral("https://ads.test/2.png"),
                                QStringLiteral("https://ads.test/3.png"), QStringLiteral("https://a.test/ok.png")}});
    // Four subrequests, three of them to the listed host: the title line must count 3 and not 4.
    OpenPageAsAdded(QStringLiteral("https://a.test/"));
    ASSERT_TRUE(WaitFor([&] { return Frame()->DocTitleLabel->text() == QString::fromUtf8("Seite \xE2\x80\x94 3 blockiert"); }))
        << Frame()->DocTitleLabel->text().toStdString();
    const int tab = Form->TabBar->IndexOf(Frame());
    ASSERT_GE(tab, 0);
    // The strip is asked for the tooltip by index, hence the position found above. Title and count
    // stand on separate lines there, while the title line of the frame joins them with a dash.
    EXPECT_EQ(Form->TabBar->Strip()->tabToolTip(tab), QStringLiteral("Seite\n3 blockiert"));
    // The count is the tooltip's; the caption is the title.
    EXPECT_EQ(Form->TabBar->Caption(Frame()), QStringLiteral("Seite"));

    Form->OnlineEnabledMenuClick();
    // Changed within the command itself, so no wait is needed. The parts have a fixed order:
    // blocked requests, offline, JavaScript, blocker.
    EXPECT_EQ(Frame()->DocTitleLabel->text(), QString::fromUtf8("Seite \xE2\x80\x94 3 blockiert \xC2\xB7 Offline"));
    Form->OnlineEnabledMenuClick();
    // Switching JavaScript off loads the page again; the line follows once
    // the load is done (the list refuses the same three again).
    Form->ScriptEnabledMenuClick();
    ASSERT_TRUE(WaitFor([&] {
        return Frame()->DocTitleLabel->text() == QString::fromUtf8("Seite \xE2\x80\x94 3 blockiert \xC2\xB7 JS aus");
    })) << Frame()->DocTitleLabel->text().toStdString();
    Form->OnlineEnabledMenuClick();
    Form->AdBlockerMenuClick();
    // All three switches differ from their defaults now. JavaScript comes before the blocker and
    // after offline, whatever the order in which they were switched.
    EXPECT_EQ(Frame()->DocTitleLabel->text(),
              QString::fromUtf8("Seite \xE2\x80\x94 3 blockiert \xC2\xB7 Offline \xC2\xB7 JS aus \xC2\xB7 Blocker aus"));
    Form->OnlineEnabledMenuClick();
    Form->ScriptEnabledMenuClick();
    Form->AdBlockerMenuClick();
    // Each marker goes with its switch, but the count stays: it tells what was refused while this
    // page loaded, and switching does not change that.
    EXPECT_EQ(Frame()->DocTitleLabel->text(), QString::fromUtf8("Seite \xE2\x80\x94 3 blockiert"));

    // A new page clears the count.
    Engine().AddPage(QStringLiteral("https://b.test/"), TFakePage{200, QStringLiteral("Zwei"), QStringLiteral("Text"), {}});
    ASSERT_TRUE(Frame()->Navigate("https://b.test/"));
    ASSERT_TRUE(WaitFor([&] { return Frame()->DocTitleLabel->text() == QStringLiteral("Zwei"); }))
        << Frame()->DocTitleLabel->text().toStdString();
    EXPECT_EQ(Form->TabBar->Strip()->tabToolTip(Form->TabBar->IndexOf(Frame())), QStringLiteral("Zwei"));
}

TEST_F(MainWindowUiTest, HistoryListsTheVisitsOfAllTabsNewestFirst)
{
    OpenPage(QStringLiteral("https://first.test/"));
    Form->NewTabMenuClick();
    OpenPage(QStringLiteral("https://second.test/"));
    // The history belongs to the window. It is called from the second tab and must list the page
    // of the first one too.
    Form->HistoryMenuClick();
    ASSERT_TRUE(WaitFor([&] { return Frame()->Address == "lanternview:history"; }));
    const QByteArray page = Engine().FakeLoader().InternalPage(QString::fromLatin1(HistoryPageName));
    const qsizetype second = page.indexOf("https://second.test/");
    const qsizetype first = page.indexOf("https://first.test/");
    ASSERT_GE(second, 0);
    ASSERT_GE(first, 0);
    // Newest first means that the later visit stands nearer to the start of the page and so has
    // the smaller index.
    EXPECT_LT(second, first);
    // The program's own history page is left out, so opening it does not add to what it lists.
    EXPECT_FALSE(page.contains("lanternview:history"));
}

// The history switches JavaScript back on; a folder lists without it, so
// the folder commands leave the switch as the user set it.
TEST_F(MainWindowUiTest, HistorySwitchesJavaScriptBackOnFolderCommandsDoNot)
{
    ASSERT_TRUE(Form->EnsureBrowser());
    Form->ScriptEnabledMenuClick(); // off
    ASSERT_FALSE(Browser()->IsScriptEnabled());
    Form->DirDocsMenuClick();
    EXPECT_FALSE(Browser()->IsScriptEnabled());
    EXPECT_NE(Message(), QByteArray("JavaScript aktiviert"));
    // Compared as QUrl, so the form in which the engine stores the address does not matter.
    EXPECT_EQ(QUrl(Browser()->Navigations.last()), QUrl::fromLocalFile(DocumentsFolder()));
    Form->HistoryMenuClick();
    // The message tells the user about the change, because the command has altered a switch that
    // the user had set.
    EXPECT_TRUE(Browser()->IsScriptEnabled());
    EXPECT_EQ(Message(), QByteArray("JavaScript aktiviert"));
}

TEST_F(MainWindowUiTest, EngineLicencePageNamesTheEngine)
{
    Form->EngineLicenceMenuClick();
    // The command starts the browser that it needs, so it works in a window that has not loaded
    // anything yet.
    ASSERT_NE(Browser(), nullptr);
    EXPECT_EQ(Browser()->Navigations.last(), QStringLiteral("lanternview:engine-licence"));
    const QByteArray page = Engine().FakeLoader().InternalPage(QString::fromLatin1(EngineLicencePageName));
    // The page must name the version of the Qt that is running, which qVersion() gives, and not
    // one written into the text.
    EXPECT_TRUE(page.contains("Qt WebEngine " + QByteArray(qVersion())));
    EXPECT_TRUE(page.contains("Chromium"));
    EXPECT_TRUE(page.contains("LGPL"));
}

// ---------------------------------------------------------------- start page

TEST_F(MainWindowUiTest, StartPageFilesAreLookedUpAtEveryCall)
{
    // The page made by the user stands beside the program, the template in libs. The first has
    // priority, and the template is also the page shown for information about the program.
    const QString own = ProgramDir + QLatin1String("StartPage.html");
    const QString templ = ProgramDir + QLatin1String("libs/StartPage-Template.html");
    auto lastNavigation = [&] { return Browser()->Navigations.last(); };

    // With neither file there the tab is left blank and the result is false, so a caller can tell
    // that no start page was shown.
    EXPECT_FALSE(Form->ShowStartPage(false));
    EXPECT_EQ(lastNavigation(), QStringLiteral("about:blank"));

    // An empty file is enough, as only its existence is tested. The temporary QFile closes at the
    // end of the statement.
    QFile(templ).open(QIODevice::WriteOnly);
    EXPECT_TRUE(Form->ShowStartPage(false));
    EXPECT_EQ(lastNavigation(), QUrl::fromLocalFile(templ).toString(QUrl::FullyEncoded));

    QFile(own).open(QIODevice::WriteOnly);
    EXPECT_TRUE(Form->ShowStartPage(false));
    EXPECT_EQ(lastNavigation(), QUrl::fromLocalFile(own).toString(QUrl::FullyEncoded));
    Form->Action(TCommand::Home)->trigger();
    EXPECT_EQ(lastNavigation(), QUrl::fromLocalFile(own).toString(QUrl::FullyEncoded));
    // Information about the program comes from the template even though the user's own page exists
    // now. The address "?" is another way to the same page.
    Form->InfoMenuClick();
    EXPECT_EQ(lastNavigation(), QUrl::fromLocalFile(templ).toString(QUrl::FullyEncoded));
    Form->GoToAddress("  ?  ");
    EXPECT_EQ(lastNavigation(), QUrl::fromLocalFile(templ).toString(QUrl::FullyEncoded));

    // With the file gone the next call falls back to the template. A choice remembered from an
    // earlier call would lead to a missing file here.
    QFile::remove(own);
    Form->Action(TCommand::Home)->trigger();
    EXPECT_EQ(lastNavigation(), QUrl::fromLocalFile(templ).toString(QUrl::FullyEncoded));
}

TEST_F(MainWindowUiTest, SelectedFolderIsListed)
{
    const QString folder = Temp.filePath(QStringLiteral("Daten"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Form->Answers << folder;
    Form->SelectFolderMenuClick();
    ASSERT_NE(Browser(), nullptr);
    // The folder's address ends with a slash, which the program adds: the dialog's answer has
    // none. Links relative to the folder then lead into it and not beside it.
    EXPECT_EQ(Browser()->Navigations.last(), QUrl::fromLocalFile(folder + QLatin1Char('/')).toString(QUrl::FullyEncoded));
}

TEST_F(MainWindowUiTest, StartUpRunsOnceAndShowsTheStartPageOrTheAddress)
{
    QFile(ProgramDir + QLatin1String("StartPage.html")).open(QIODevice::WriteOnly);
    // Undoes what the set-up did, so the start-up can run here under control. The window has
    // already been shown.
    Form->StartUpDone = false;
    Form->FormActivate();
    ASSERT_NE(Browser(), nullptr);
    ASSERT_EQ(Browser()->Navigations.size(), 1);
    EXPECT_TRUE(Browser()->Navigations.first().endsWith(QStringLiteral("/StartPage.html")));
    Form->FormActivate();
    Form->FormShow();
    // Activating and showing again may only queue work. The wait gives a second start-up time to
    // appear, which would raise the number of navigations above 1.
    Pump(300);
    EXPECT_EQ(Browser()->Navigations.size(), 1);
    EXPECT_EQ(TabCount(), 1);

    TTestForm1 second;
    second.ProgramFolderPath = ProgramDir;
    // The blanks are removed and https is added, as for text typed into the address field. A given
    // address takes the place of the start page, although the file exists.
    second.StartAddress = " example.test ";
    second.RunStartUp();
    auto* frame = second.ActiveBrowserFrame();
    ASSERT_TRUE(frame && frame->Browser());
    EXPECT_EQ(static_cast<TFakeWVBrowser*>(frame->Browser())->Navigations.last(),
              QStringLiteral("https://example.test"));
}

// The browsing window shows with its page already asked for, so it is
// painted once with the page's view in place; a conversion with its save
// dialog shows the window first.
TEST_F(MainWindowUiTest, TheWindowShowsWithItsFirstPageOnItsWay)
{
    // An event filter that runs a function at the moment of the show event. It returns false, so
    // the window still handles the event itself.
    struct TShowWatch : QObject {
        std::function<void()> OnShow;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                OnShow();
            return false;
        }
    };
    for (const int mode : {omInteractive, omPdfWithDialog}) {
        SCOPED_TRACE(mode);
        TTestForm1 form;
        form.ProgramFolderPath = ProgramDir;
        form.StartAddress = "https://example.test/";
        form.OutputMode = mode;
        bool browserAtShow = false;
        TShowWatch watch;
        // Records whether a browser is already there while the window is being shown. Looking
        // after ShowAfterStartUp has returned would be too late, as both modes have a browser in
        // the end.
        watch.OnShow = [&] {
            TWebViewSimpleFrame* frame = form.ActiveBrowserFrame();
            browserAtShow = frame && frame->Browser();
        };
        form.installEventFilter(&watch);
        if (mode == omPdfWithDialog)
            form.Answers << Temp.filePath(QStringLiteral("dialog.pdf"));
        form.ShowAfterStartUp();
        EXPECT_TRUE(form.isVisible());
        // Browsing shows the window after the browser was made; the mode with the dialog shows it
        // before, so that the dialog has a window to belong to.
        EXPECT_EQ(browserAtShow, mode == omInteractive);
        // In the dialog mode the start-up may still be under way when ShowAfterStartUp returns.
        // The form is a local object, so it must have finished before the end of the round.
        ASSERT_TRUE(WaitFor([&] { return form.StartUpDone && form.ActiveBrowserFrame()
                                         && form.ActiveBrowserFrame()->Browser(); }));
        form.removeEventFilter(&watch);
    }
}

// As a load starts, the window's repaints wait a moment and are then made
// together; what changed is changed at once.
TEST_F(MainWindowUiTest, ALoadStartHoldsTheWindowsRepaintsForAMoment)
{
    OpenPage(QStringLiteral("https://a.test/"), QStringLiteral("Erste"));
    TRepaintHold* hold = TRepaintHold::Of(Form.get());
    // The load of the first page has held the repaints too. Waiting for that to end makes sure
    // that the hold seen below comes from the second load.
    ASSERT_TRUE(WaitFor([&] { return !hold->Holding(); }));
    Engine().AddPage(QStringLiteral("https://b.test/"), TFakePage{200, QStringLiteral("Zweite"), QStringLiteral("x"), {}});
    Engine().HoldCompletions = true;
    ASSERT_TRUE(Frame()->Navigate("https://b.test/"));
    EXPECT_TRUE(hold->Holding());
    // Only painting is put off. The state of the Stop command has changed already, so a key
    // pressed during the hold acts on the new state.
    EXPECT_TRUE(Form->Action(TCommand::Stop)->isEnabled());
    // The hold ends although the load is still held back, so it runs out by itself and does not
    // depend on the page ever finishing.
    ASSERT_TRUE(WaitFor([&] { return !hold->Holding(); }));
    Engine().HoldCompletions = false;
    Engine().Flush();
    ASSERT_TRUE(WaitFor([&] { return Form->windowTitle().startsWith(QStringLiteral("Zweite")); }))
        << Form->windowTitle().toStdString();
}

TEST_F(MainWindowUiTest, PdfCommandWithoutFileAsksWithTheSaveDialogAndKeepsTheWindow)
{
    Engine().AddPage(QStringLiteral("https://doc.test/"), TFakePage{200, QStringLiteral("Doc"), QStringLiteral("Inhalt"), {}});
    const QString pdf = Temp.filePath(QStringLiteral("chosen.pdf"));
    // Set by hand, as the start would set it for a PDF command without a usable target.
    Form->OutputMode = omPdfWithDialog;
    Form->StartAddress = "https://doc.test/";
    Form->Answers << pdf;
    Form->StartUpDone = false;
    Form->RunStartUp();
    ASSERT_EQ(Form->Proposed.size(), 1);
    // The name is proposed before the page has given its title, so it cannot come from the page.
    EXPECT_TRUE(Form->Proposed.first().startsWith(QStringLiteral("Dokument"))) << Form->Proposed.first().toStdString();
    // Saving goes on after RunStartUp has returned. The size is checked and not just the
    // existence, since a file may be there before its content is.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(pdf).size() > 0; }));
    EXPECT_TRUE(Form->isVisible());
}

// ---------------------------------------------------------------- exports

TEST_F(MainWindowUiTest, ExportsProposeFileNamesFromThePage)
{
    OpenPage(QStringLiteral("https://a.test/r"), QStringLiteral("Report: 2024/05"));
    Form->SavePdfMenuClick();
    Form->SaveScreenshotMenuClick();
    Form->SaveHtmlMenuClick();
    // Colon and slash cannot stay in a proposed name and become underscores: "Report: 2024/05"
    // gives "Report_ 2024_05". PDF and screenshot are named after the title, the HTML file after
    // the last part of the address, here r.
    EXPECT_EQ(Form->Proposed, (QStringList{QStringLiteral("Report_ 2024_05.pdf"),
                                           QStringLiteral("Report_ 2024_05.png"),
                                           QStringLiteral("r.html")}));
    // Cancelled dialogs start nothing.
    EXPECT_EQ(Browser()->PdfCount, 0);
    EXPECT_EQ(Browser()->CaptureCount, 0);

    // The PDF dialog is kept between uses; a fresh one shows that the fallback name below is not
    // left over from before.
    FreePdfSaveDialog();
    Form->Proposed.clear();
    OpenPage(QStringLiteral("https://a.test/dir/"), QString());
    Engine().Pages[QStringLiteral("https://a.test/dir/")].Title.clear();
    // The engine names a page without a title after its address, so the title is cleared here once
    // more to reach the fallback names. The address ends in a slash and offers no file name
    // either.
    Frame()->DocumentTitle.clear();
    Form->SavePdfMenuClick();
    Form->SaveScreenshotMenuClick();
    Form->SaveHtmlMenuClick();
    EXPECT_EQ(Form->Proposed, (QStringList{QStringLiteral("Document.pdf"),
                                           QStringLiteral("Screenshot.png"), QStringLiteral("Page.html")}));

    const QString templ = ProgramDir + QLatin1String("libs/StartPage-Template.html");
    QFile(templ).open(QIODevice::WriteOnly);
    ASSERT_TRUE(Form->ShowStartPage(true));
    ASSERT_TRUE(WaitFor([&] { return Frame()->Address.endsWith("StartPage-Template.html"); }));
    Form->Proposed.clear();
    Form->SaveHtmlMenuClick();
    // Saved from the template, the page is proposed under the name the program looks for first as
    // the user's own start page.
    EXPECT_EQ(Form->Proposed, QStringList{QStringLiteral("StartPage.html")});
}

// The commands must stay without effect until a browser runs. No dialog may appear, and they must
// not create a tab just to have something to save.
TEST_F(MainWindowUiTest, ExportsNeedARunningBrowser)
{
    Form->SavePdfMenuClick();
    Form->SaveScreenshotMenuClick();
    Form->SaveHtmlMenuClick();
    Form->ScreenshotClipboardMenuClick();
    EXPECT_TRUE(Form->Proposed.isEmpty());
    EXPECT_EQ(Form->TabBar, nullptr);
}

TEST_F(MainWindowUiTest, DialogsWriteNothingOutsideTheUserDataFolder)
{
    // Qt's file dialog keeps its settings in a file of this name in the user's configuration
    // folder. The program's dialogs must not leave it behind.
    const QString conf = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/QtProject.conf");
    ASSERT_FALSE(conf.isEmpty());
    OpenPage(QStringLiteral("https://a.test/"), QStringLiteral("A"));
    GetPdfSaveDialog("A.pdf")->setDirectory(Temp.path());
    // The window's own dialogs, made at first use.
    for (QFileDialog* dialog : {Form->OpenFileDialog(), Form->ExportFileDialog(), Form->ListFolderDialog()})
        dialog->setDirectory(Temp.path());
    Form->Answers << Temp.filePath(QStringLiteral("a.pdf"));
    Form->SavePdfMenuClick();
    // The dialogs keep their state until they are freed, at the latest at exit.
    Form.reset();
    FreePdfSaveDialog();
    EXPECT_FALSE(QFileInfo::exists(conf));
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/.config/QtProject.conf")));
}

TEST_F(MainWindowUiTest, PdfAndScreenshotGoToTheChosenFiles)
{
    OpenPage(QStringLiteral("https://a.test/"), QStringLiteral("A"));
    const QString pdf = Temp.filePath(QStringLiteral("out.pdf"));
    const QString png = Temp.filePath(QStringLiteral("out.png"));
    // One answer for each command, in the order of the calls below. Both savings then run side by
    // side, and the test waits for both files.
    Form->Answers << pdf << png;
    Form->SavePdfMenuClick();
    Form->SaveScreenshotMenuClick();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(pdf).size() > 0 && QFileInfo(png).size() > 0; }));
    // Each confirms itself; whichever finished last is shown.
    EXPECT_TRUE(Message() == "PDF gespeichert: out.pdf" || Message() == "Screenshot gespeichert: out.png")
        << Message().toStdString();
}

TEST_F(MainWindowUiTest, FailedPdfAndScreenshotAreReportedInTheFrame)
{
    OpenPage(QStringLiteral("https://a.test/"), QStringLiteral("A"));
    const QString pdf = Temp.filePath(QStringLiteral("missing-folder/out.pdf"));
    Form->Answers << pdf;
    Form->SavePdfMenuClick();
    // The dialog accepts the path; the failure comes only when the file is written, so the message
    // has to be waited for.
    ASSERT_TRUE(WaitFor([&] { return !Message().isEmpty(); }));
    EXPECT_TRUE(Message().startsWith("Die PDF-Datei konnte nicht gespeichert werden"));
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // Here the engine itself gives no picture, while in the case above the engine works and the
    // folder is missing. Both must end in a message within the frame.
    Engine().CaptureFails = true;
    Form->Answers << Temp.filePath(QStringLiteral("shot.png"));
    Form->SaveScreenshotMenuClick();
    ASSERT_TRUE(WaitFor([&] { return Message().startsWith("Der Screenshot"); }));
}

TEST_F(MainWindowUiTest, EachSaveReportsItsOwnFailure)
{
    OpenPage(QStringLiteral("https://a.test/"), QStringLiteral("A"));
    // A screenshot still running keeps its own report when a second one is refused.
    Engine().HoldCompletions = true;
    const QString shot = Temp.filePath(QStringLiteral("missing-folder/shot.png"));
    Form->Answers << shot;
    Form->SaveScreenshotMenuClick();
    // Asks for a second picture while the first is held back. It is refused with a message of its
    // own, and that must not use up or replace the report of the first.
    Form->ScreenshotClipboardMenuClick();
    EXPECT_EQ(Message(), QByteArray("Screenshot konnte nicht erzeugt werden."));
    Engine().HoldCompletions = false;
    Engine().Flush();
    ASSERT_TRUE(WaitFor([&] { return Message().startsWith("Der Screenshot konnte nicht gespeichert"); }))
        << Message().toStdString();
    // The late report names the file of the first command, so the target was kept together with
    // the job.
    EXPECT_TRUE(Message().endsWith(shot.toUtf8() + " (Ordner nicht gefunden)")) << Message().toStdString();

    // A PDF saved from the menu, then one saved by another caller on the same
    // tab: the second reports with its own name, not the menu's.
    Form->HideStatusMessage();
    const QString first = Temp.filePath(QStringLiteral("first.pdf"));
    Form->Answers << first;
    Form->SavePdfMenuClick();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(first).size() > 0; }));
    const QByteArray second = Temp.filePath(QStringLiteral("missing-folder/second.pdf")).toUtf8();
    QByteArray reported;
    // Saves through the browser control directly, with a callback of its own, as a caller other
    // than the menu would. The result has to go to this callback and not to the one left from the
    // menu's save.
    EXPECT_TRUE(Frame()->WebView->SaveAsPdf(second, [&](bool ok, const QString&) {
        reported = ok ? "ok" : "failed " + second;
    }));
    ASSERT_TRUE(WaitFor([&] { return !reported.isEmpty(); }));
    EXPECT_EQ(reported, "failed " + second);
    EXPECT_EQ(Message(), "PDF gespeichert: first.pdf") << "the menu's report is not used for it";
}

TEST_F(MainWindowUiTest, HtmlExportTakesTargetAndAddressWhenItStarts)
{
    OpenPage(QStringLiteral("https://a.test/page"), QStringLiteral("A"));
    // The fake engine answers this script with a document of one letter, in JSON quotes as a
    // script's result arrives. The content does not matter here, only which address and file it
    // ends up with.
    Engine().ScriptResults.insert(DecodeUtf8(SaveHtmlScript), QStringLiteral("\"x\""));
    TWebViewSimpleFrame* first = Frame();
    Engine().HoldCompletions = true;
    const QByteArray firstFile = Temp.filePath(QStringLiteral("first.html")).toUtf8();
    // Returns true as soon as the export has started. File and address must be fixed at this
    // point, because the active tab changes before the document arrives.
    ASSERT_TRUE(Form->SaveHtmlTo(firstFile));
    // Another tab, another export, before the first document arrives.
    Engine().HoldCompletions = false;
    ASSERT_NE(Form->NewBrowserFrame(), nullptr);
    OpenPage(QStringLiteral("https://b.test/other"), QStringLiteral("B"));
    ASSERT_NE(Frame(), first);
    Engine().HoldCompletions = true;
    const QByteArray secondFile = Temp.filePath(QStringLiteral("second.html")).toUtf8();
    ASSERT_TRUE(Form->SaveHtmlTo(secondFile));
    Engine().HoldCompletions = false;
    Engine().Flush();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(firstFile).size() > 0 && QFileInfo(secondFile).size() > 0; }));
    QFile a(firstFile), b(secondFile);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Each header names the page of its own tab. Reading the active frame's address on arrival
    // would have put b.test into both files.
    EXPECT_TRUE(a.readAll().contains("File saved from: https://a.test/page using"));
    EXPECT_TRUE(b.readAll().contains("File saved from: https://b.test/other using"));
}

TEST_F(MainWindowUiTest, HtmlExportWritesHeaderAndDecodedDocument)
{
    OpenPage(QStringLiteral("https://a.test/page"), QStringLiteral("A"));
    // "<p>ä~😀</p>" as the page script escapes it.
    Engine().ScriptResults.insert(QString::fromUtf8(SaveHtmlScript),
                                  QStringLiteral("\"~003cp~003e~00e4~007e~d83d~de00~003c/p~003e\""));
    const QString file = Temp.filePath(QStringLiteral("page.html"));
    Form->Answers << file;
    Form->SaveHtmlMenuClick();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(file).size() > 0; }));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The page script writes special characters as ~ and four hexadecimal digits: ~00e4 becomes ä
    // (C3 A4), ~007e is the tilde itself, and the surrogate pair ~d83d~de00 joins into one
    // character of four bytes. The header is written in front with \r as the line end.
    EXPECT_EQ(saved.readAll(), QByteArray("<!DOCTYPE html>\r<!-- File saved from: https://a.test/page using "
                                          "Lanternview.exe -->\r<p>\xC3\xA4~\xF0\x9F\x98\x80</p>"));
}

TEST_F(MainWindowUiTest, HtmlExportThatCannotBeWrittenOrReadIsReported)
{
    OpenPage(QStringLiteral("https://a.test/page"), QStringLiteral("A"));
    const QString existing = WriteFile(QStringLiteral("keep.html"), "old content");

    // The script delivers no document: the old file stays as it was.
    EXPECT_TRUE(Form->SaveHtmlTo(existing.toUtf8()));
    ASSERT_TRUE(WaitFor([&] { return !Message().isEmpty(); }));
    EXPECT_EQ(Message(), QByteArray("Die Seite konnte nicht gespeichert werden."));
    QFile keep(existing);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), QByteArray("old content"));

    Engine().ScriptResults.insert(QString::fromUtf8(SaveHtmlScript), QStringLiteral("\"x\""));
    Form->HideStatusMessage();
    // The document is there now, but none of the folders in the path exist. The export does not
    // create them and gives the reason in brackets.
    const QByteArray unwritable = Temp.filePath(QStringLiteral("no/such/folder/p.html")).toUtf8();
    EXPECT_TRUE(Form->SaveHtmlTo(unwritable));
    ASSERT_TRUE(WaitFor([&] { return !Message().isEmpty(); }));
    EXPECT_EQ(Message(), "Die HTML-Datei konnte nicht gespeichert werden: " + unwritable + " (Ordner nicht gefunden)");

    // A document that could be written says so.
    const QByteArray written = Temp.filePath(QStringLiteral("gut.html")).toUtf8();
    // After two failures the same call succeeds, so neither of them has left a state behind that
    // blocks the next export.
    EXPECT_TRUE(Form->SaveHtmlTo(written));
    ASSERT_TRUE(WaitFor([&] { return Message() == "HTML gespeichert: gut.html"; })) << Message().toStdString();
}

} // namespace
} // namespace lv
