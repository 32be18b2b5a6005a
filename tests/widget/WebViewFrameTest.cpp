#include "ui/WebViewFrame.h"
#include "ui/FileDialogs.h"

#include "FakeEngine.h"
#include "browser/MessageBoxes.h"
#include "browser/WebView.h"
#include "core/BrowserConfig.h"
#include "ui/TabBarFrame.h"
#include "ui/TextPanel.h"
#include "ui/WebViewForm.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lv {
namespace {

using fake::TFakeEngineScope;
using fake::TFakeWVBrowser;

// A browser window that records what its frames ask of it.
class TRecordingForm : public TWebViewForm {
public:
    bool EnsureBrowser() override
    {
        ++EnsureCalls;
        return EnsureResult ? EnsureResult() : false;
    }
    TFrameBase* NewBrowserFrame() override
    {
        ++NewFrameCalls;
        return nullptr;
    }
    void CloseBrowserFrame() override { ++CloseCalls; }
    void ShowDocumentTitle(TFrameBase* Frame, const QByteArray& Title) override
    {
        Titles.emplace_back(Frame, Title);
        TWebViewForm::ShowDocumentTitle(Frame, Title);
    }
    void GoToAddress(const QByteArray& Text) override { GoTo.push_back(Text); }
    bool ShowStartPage(bool TemplateOnly) override
    {
        StartPages.push_back(TemplateOnly);
        return true;
    }

    std::function<bool()> EnsureResult;
    int EnsureCalls = 0;
    int NewFrameCalls = 0;
    int CloseCalls = 0;
    std::vector<std::pair<TFrameBase*, QByteArray>> Titles;
    std::vector<QByteArray> GoTo;
    std::vector<bool> StartPages;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousHook = SetMessageBoxHook([this](const QString& text) { messages << text; });
        FreePdfSaveDialog();
        form->resize(1058, 700);
        form->setCentralWidget(frame);
    }
    void TearDown() override
    {
        form.reset();
        FreePdfSaveDialog();
        SetMessageBoxHook(previousHook);
    }

    TFakeWVBrowser* BrowserOf(TWebViewSimpleFrame* f) const
    {
        return static_cast<TFakeWVBrowser*>(f->Browser());
    }
    TFakeWVBrowser* StartBrowser(TWebViewSimpleFrame* f)
    {
        EXPECT_TRUE(f->CreateBrowser(&config));
        return BrowserOf(f);
    }

    TFakeEngineScope engine;
    TWebViewConfigRec config;
    TMessageBoxHook previousHook;
    QStringList messages;
    std::unique_ptr<TRecordingForm> form = std::make_unique<TRecordingForm>();
    TWebViewFrame* frame = new TWebViewFrame;
};

// ---- Toolbar ------------------------------------------------------------------

struct ToolbarWidthCase {
    int width;
    int closeLeft, pdfLeft, printLeft, goLeft, addressWidth;
};

class TopPanelResizeTest : public ::testing::TestWithParam<ToolbarWidthCase> {};

TEST_P(TopPanelResizeTest, RightHandControlsFollowThePanelsRightEdge)
{
    const ToolbarWidthCase& c = GetParam();
    TWebViewFrame f;
    f.resize(c.width, 630);
    f.show();
    QApplication::processEvents();
    ASSERT_EQ(f.TopPanel->width(), c.width);
    EXPECT_EQ(f.CloseFrameBtn->x(), c.closeLeft);
    EXPECT_EQ(f.PdfBtn->x(), c.pdfLeft);
    EXPECT_EQ(f.PrintBtn->x(), c.printLeft);
    EXPECT_EQ(f.GoBtn->x(), c.goLeft);
    EXPECT_EQ(f.AddressEdit->width(), c.addressWidth);
    // The left-hand controls and all tops keep their places.
    EXPECT_EQ(f.AddressEdit->geometry(), QRect(304, 14, c.addressWidth, 24));
    EXPECT_EQ(f.BackForward->geometry(), QRect(16, 14, 65, 32));
    EXPECT_EQ(f.NewTabBtn->geometry(), QRect(240, 14, 40, 32));
    EXPECT_EQ(f.CloseFrameBtn->y(), 14);
}

INSTANTIATE_TEST_SUITE_P(Widths, TopPanelResizeTest,
                         ::testing::Values(ToolbarWidthCase{1058, 1012, 933, 866, 795, 489},
                                           ToolbarWidthCase{800, 754, 675, 608, 537, 231}));

TEST(WebViewFrameLayout, ToolbarOnTopScriptPanelAtTheBottomTabOrderAndHints)
{
    TWebViewFrame f;
    f.resize(1058, 630);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.HeaderControl.data(), f.TopPanel);
    EXPECT_EQ(f.TopPanel->geometry(), QRect(0, 0, 1058, 62));
    EXPECT_EQ(f.ScriptPanel->geometry(), QRect(0, 630 - 254, 1058, 254));
    EXPECT_EQ(f.ScriptPanelSplitter->geometry(), QRect(0, 630 - 254 - 12, 1058, 12));
    EXPECT_FALSE(f.TopPanel->isEnabled());
    EXPECT_FALSE(f.ScriptPanel->isEnabled());

    EXPECT_EQ(f.StopBtn->toolTip(), "Stop");
    EXPECT_EQ(f.ReloadBtn->toolTip(), "Reload");
    EXPECT_EQ(f.HomeBtn->toolTip(), "Home");
    EXPECT_EQ(f.NewTabBtn->toolTip(), "New Tab");
    EXPECT_EQ(f.PrintBtn->toolTip(), "Print");
    EXPECT_EQ(f.PdfBtn->toolTip(), "PDF");
    EXPECT_EQ(f.CloseFrameBtn->toolTip(), "Close Tab");
    EXPECT_EQ(f.HomeBtn->text(), QString::fromUcs4(U"\U0001F3E0\uFE0E"));
    EXPECT_EQ(f.DocTitleLabel->text(), "-");
    EXPECT_EQ(f.ReloadBtn->font().pixelSize(), 19);
    EXPECT_TRUE(f.ReloadBtn->font().bold());
    EXPECT_EQ(f.font().pixelSize(), 13);

    f.TopPanel->setEnabled(true);
    const std::vector<QWidget*> order = {f.AddressEdit, f.GoBtn,    f.BackForward,
                                         f.StopBtn,     f.ReloadBtn, f.HomeBtn,
                                         f.NewTabBtn,   f.PrintBtn, f.PdfBtn,
                                         f.CloseFrameBtn};
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        while (next && next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << "after " << order[i]->objectName().toStdString();
    }
}

// ---- Browser life cycle ---------------------------------------------------------

TEST_F(FrameTest, CreateBrowserEnablesTheToolbarAndASecondCallChangesNothing)
{
    TFakeWVBrowser* browser = StartBrowser(frame);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(frame->TopPanel->isEnabled());
    EXPECT_TRUE(frame->ScriptPanel->isEnabled());
    TWebView* control = frame->WebView;

    auto* other = new TWebViewFrame(form.get());
    StartBrowser(other);
    // Again on the first frame: no new browser; each frame hears its own
    // browser only.
    EXPECT_TRUE(frame->CreateBrowser(&config));
    EXPECT_EQ(frame->WebView, control);
    EXPECT_EQ(BrowserOf(frame), browser);
    EXPECT_EQ(engine.Engine().Browsers().size(), 2);
    BrowserOf(other)->RaiseDocumentTitleChanged("Zweiter");
    EXPECT_EQ(other->DocumentTitle, "Zweiter");
    EXPECT_TRUE(frame->DocumentTitle.isEmpty());
    browser->RaiseDocumentTitleChanged("Erster");
    EXPECT_EQ(frame->DocumentTitle, "Erster");
    EXPECT_EQ(other->DocumentTitle, "Zweiter");
    // A browser wired with the same record reports to no frame: the record
    // carries no handlers.
    QWidget panel;
    TWebView extra;
    ASSERT_TRUE(extra.StartLoader(&config));
    ASSERT_TRUE(extra.CreateBrowserObjects(&panel));
    ASSERT_TRUE(extra.ConnectBrowser());
    static_cast<TFakeWVBrowser*>(extra.Browser.data())->RaiseDocumentTitleChanged("Dritter");
    EXPECT_EQ(other->DocumentTitle, "Zweiter");
    EXPECT_EQ(frame->DocumentTitle, "Erster");
}

TEST_F(FrameTest, ABrowserReadyLaterGetsTheAddressAskedForMeanwhileAndReportsToTheFrame)
{
    engine.Engine().ReadyAfterMs = 100;
    engine.Engine().AddPage("http://spaet.test/", fake::TFakePage{200, "Spät", "x", {}});
    TFakeWVBrowser* browser = StartBrowser(frame);
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->Initialized());
    EXPECT_TRUE(frame->TopPanel->isEnabled());
    EXPECT_TRUE(frame->Navigate("http://spaet.test/"));
    EXPECT_TRUE(browser->Navigations.isEmpty());
    ASSERT_TRUE(test::WaitFor([&] { return frame->DocumentTitle == "Spät"; }, 3000));
    EXPECT_EQ(browser->Navigations, QStringList{"http://spaet.test/"});
    EXPECT_EQ(frame->Address, "http://spaet.test/");
}

TEST_F(FrameTest, FailedEngineStartLeavesTheToolbarDisabled)
{
    engine.Engine().FakeLoader().FailStartWith = QStringLiteral("no engine");
    EXPECT_FALSE(frame->CreateBrowser(&config));
    EXPECT_EQ(frame->Browser(), nullptr);
    EXPECT_FALSE(frame->TopPanel->isEnabled());
    EXPECT_FALSE(frame->ScriptPanel->isEnabled());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith("Die Browser-Engine konnte nicht gestartet werden"));
}

TEST_F(FrameTest, TwoFramesSharingOneConfigurationKeepTheirOwnHandlers)
{
    auto* second = new TWebViewFrame(form.get());
    TFakeWVBrowser* a = StartBrowser(frame);
    TFakeWVBrowser* b = StartBrowser(second);
    ASSERT_TRUE(a && b && a != b);

    a->RaiseSourceChanged("https://a.example/");
    a->RaiseDocumentTitleChanged("Seite A");
    b->RaiseSourceChanged("https://b.example/");
    b->RaiseDocumentTitleChanged("Seite B");
    EXPECT_EQ(frame->Address, "https://a.example/");
    EXPECT_EQ(frame->DocumentTitle, "Seite A");
    EXPECT_EQ(frame->AddressEdit->text(), "https://a.example/");
    EXPECT_EQ(second->Address, "https://b.example/");
    EXPECT_EQ(second->DocumentTitle, "Seite B");
    EXPECT_EQ(second->DocTitleLabel->text(), "Seite B");
}

TEST_F(FrameTest, DiscardBrowserKeepsThePageDataAndSaysSo)
{
    form->TitleInCaption = true;
    form->setWindowTitle("Lanternview");
    TFakeWVBrowser* browser = StartBrowser(frame);
    browser->RaiseSourceChanged("https://x.example/");
    browser->RaiseDocumentTitleChanged("Titel");
    browser->RaiseNavigationCompleted(true);
    ASSERT_EQ(form->windowTitle(), "Titel");

    frame->DiscardBrowser();
    EXPECT_EQ(frame->Browser(), nullptr);
    EXPECT_NE(frame->WebView, nullptr);
    ASSERT_NE(frame->MessagePanel, nullptr);
    EXPECT_TRUE(frame->MessagePanel->isVisibleTo(frame));
    EXPECT_EQ(frame->MessagePanel->MessageText, "Browser verworfen");
    ASSERT_FALSE(form->Titles.empty());
    EXPECT_EQ(form->Titles.back(), std::make_pair(static_cast<TFrameBase*>(frame), QByteArray()));
    EXPECT_EQ(form->windowTitle(), "Lanternview");
    EXPECT_TRUE(frame->DocTitleLabel->text().isEmpty());
    EXPECT_TRUE(frame->AddressEdit->text().isEmpty());
    EXPECT_EQ(frame->Address, "https://x.example/");
    EXPECT_EQ(frame->DocumentTitle, "Titel");
    EXPECT_EQ(frame->NavigationState, 2);
    EXPECT_TRUE(frame->TopPanel->isEnabled());

    // A later CreateBrowser gives a fresh browser with this frame's handlers.
    TFakeWVBrowser* again = StartBrowser(frame);
    ASSERT_NE(again, nullptr);
    again->RaiseDocumentTitleChanged("Neu");
    EXPECT_EQ(frame->DocumentTitle, "Neu");
}

TEST_F(FrameTest, DiscardWithoutBrowserOnlyClearsTheToolbar)
{
    frame->AddressEdit->setText("getippt");
    frame->DiscardBrowser();
    EXPECT_EQ(frame->MessagePanel, nullptr);
    EXPECT_TRUE(frame->AddressEdit->text().isEmpty());
    EXPECT_TRUE(form->Titles.empty());
}

// ---- Events of the engine ---------------------------------------------------------

TEST_F(FrameTest, TitleShowsShortenedInTheLabelAndInFullInTheCaption)
{
    form->TitleInCaption = true;
    TFakeWVBrowser* browser = StartBrowser(frame);
    const QString title70 = QString(70, QLatin1Char('t'));
    browser->RaiseDocumentTitleChanged(title70);
    EXPECT_EQ(frame->DocumentTitle, title70.toUtf8());
    EXPECT_EQ(frame->DocTitleLabel->text(), QString(60, QLatin1Char('t')) + "...");
    EXPECT_EQ(form->windowTitle(), title70);
    ASSERT_FALSE(form->Titles.empty());
    EXPECT_EQ(form->Titles.back().second, title70.toUtf8());

    browser->RaiseDocumentTitleChanged(QString());
    EXPECT_TRUE(frame->DocTitleLabel->text().isEmpty());
}

TEST_F(FrameTest, TitleIsShownAsTextNotMarkup)
{
    TFakeWVBrowser* browser = StartBrowser(frame);
    browser->RaiseDocumentTitleChanged("<b>fett</b>");
    EXPECT_EQ(frame->DocTitleLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(frame->DocTitleLabel->text(), "<b>fett</b>");
}

TEST_F(FrameTest, NavigationStateOfTheToolbarFrameGoesStraightToTwo)
{
    TFakeWVBrowser* browser = StartBrowser(frame);
    frame->DesignMode = true;
    browser->RaiseSourceChanged("https://x.example/");
    EXPECT_EQ(frame->NavigationState, 0);
    EXPECT_TRUE(frame->DesignMode);
    browser->RaiseNavigationCompleted(true);
    EXPECT_EQ(frame->NavigationState, 2);
    browser->RaiseSourceChanged("https://y.example/");
    EXPECT_EQ(frame->NavigationState, 2);
}

TEST_F(FrameTest, PlainFrameTracksSourceTitleAndState)
{
    auto* plain = new TWebViewSimpleFrame(form.get());
    TFakeWVBrowser* browser = StartBrowser(plain);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(plain->BrowserPanel->geometry(), plain->rect());
    plain->DesignMode = true;
    browser->RaiseSourceChanged("https://x.example/");
    EXPECT_EQ(plain->NavigationState, 1);
    EXPECT_FALSE(plain->DesignMode);
    EXPECT_EQ(plain->Address, "https://x.example/");
    browser->RaiseDocumentTitleChanged("Titel");
    EXPECT_EQ(plain->DocumentTitle, "Titel");
    EXPECT_EQ(form->Titles.back().first, plain);
    browser->RaiseNavigationCompleted(true);
    EXPECT_EQ(plain->NavigationState, 2);
}

// ---- Folder listings ----------------------------------------------------------------

struct FolderCase {
    const char* address;
    bool restyled;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.address;
}

class FolderListingTest : public FrameTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderListingTest, OnlyLowerCaseFileFolderAddressesAreRestyled)
{
    const FolderCase& c = GetParam();
    EXPECT_EQ(IsFolderListingAddress(c.address), c.restyled);

    TFakeWVBrowser* browser = StartBrowser(frame);
    browser->RaiseSourceChanged(QString::fromUtf8(c.address));
    browser->RaiseNavigationCompleted(true);
    QStringList scripts;
    for (const auto& call : browser->ScriptCalls)
        scripts << call.Script;
    EXPECT_EQ(scripts.contains(QString::fromLatin1(FolderListingScript)), c.restyled) << scripts.join('|').toStdString();
    EXPECT_EQ(scripts.size(), c.restyled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Addresses, FolderListingTest,
                         ::testing::Values(FolderCase{"file:///C:/Docs/", true},
                                           FolderCase{"file:///tmp/", true},
                                           FolderCase{"file:///a/", true},        // exactly 10 bytes
                                           FolderCase{"file:////", false},        // 9 bytes
                                           FolderCase{"file:///C:/a.txt", false},
                                           FolderCase{"FILE:///C:/Docs/", false},
                                           FolderCase{"File:///C:/Docs/", false},
                                           FolderCase{"https://example.org/", false}));

TEST_F(FrameTest, FolderStyleOnlyForTheFramesOwnBrowser)
{
    auto* second = new TWebViewFrame(form.get());
    TFakeWVBrowser* a = StartBrowser(frame);
    TFakeWVBrowser* b = StartBrowser(second);
    a->RaiseSourceChanged("file:///tmp/");
    // An event of another browser reaching this frame's handler is ignored.
    frame->BrowserNavigationCompleted(b);
    EXPECT_EQ(frame->NavigationState, 0);
    EXPECT_TRUE(a->ScriptCalls.isEmpty());
    EXPECT_TRUE(b->ScriptCalls.isEmpty());
}

// ---- Address field and Go --------------------------------------------------------------

TEST_F(FrameTest, BlankGoRestoresTheCurrentAddress)
{
    struct Case {
        QString source;
        QString shown;
    };
    const Case cases[] = {
        {"file:///tmp/some%20dir/a.txt", "/tmp/some dir/a.txt"},
        {"https://example.org/p?q=1", "https://example.org/p?q=1"},
    };
    TFakeWVBrowser* browser = StartBrowser(frame);
    for (const Case& c : cases) {
        browser->RaiseSourceChanged(c.source);
        EXPECT_EQ(frame->AddressEdit->text(), c.shown);
        frame->AddressEdit->setText("   ");
        frame->GoBtn->click();
        EXPECT_EQ(frame->AddressEdit->text(), c.shown);
        EXPECT_EQ(frame->AddressEdit->selectedText(), c.shown);
    }
    EXPECT_TRUE(form->GoTo.empty());
}

TEST_F(FrameTest, EnterInTheAddressFieldGoesWithTheUntrimmedText)
{
    StartBrowser(frame);
    form->show();
    QApplication::setActiveWindow(form.get());
    frame->AddressEdit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(frame->AddressEdit->hasFocus());
    EXPECT_TRUE(frame->GoBtn->isDefault());

    frame->AddressEdit->setText("  example.org  ");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(frame->AddressEdit, &enter);
    ASSERT_EQ(form->GoTo.size(), 1u);
    EXPECT_EQ(form->GoTo[0], "  example.org  ");

    frame->GoBtn->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(frame->GoBtn->isDefault());
}

TEST_F(FrameTest, NavigateSelectsTheAddressAndFocusesThePage)
{
    TFakeWVBrowser* browser = StartBrowser(frame);
    frame->AddressEdit->setText("https://example.org/");
    EXPECT_TRUE(frame->Navigate("https://example.org/"));
    EXPECT_EQ(browser->Navigations.value(0), "https://example.org/");
    EXPECT_EQ(frame->AddressEdit->selectedText(), "https://example.org/");
    EXPECT_EQ(browser->MoveFocusCount, 1);
}

TEST_F(FrameTest, NavigateWithoutBrowserAsksTheWindow)
{
    EXPECT_FALSE(frame->Navigate("https://example.org/"));
    EXPECT_EQ(form->EnsureCalls, 1);

    // The window starts this frame's browser.
    form->EnsureResult = [this] { return frame->CreateBrowser(&config); };
    EXPECT_TRUE(frame->Navigate("https://example.org/"));
    EXPECT_EQ(BrowserOf(frame)->Navigations.value(0), "https://example.org/");

    // A window that reports a browser for another frame does not crash this one.
    auto* idle = new TWebViewFrame(form.get());
    form->EnsureResult = [] { return true; };
    EXPECT_FALSE(idle->Navigate("https://example.org/"));
}

// ---- Local files ---------------------------------------------------------------------------

TEST_F(FrameTest, OpenFileInBrowser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray page = QDir(dir.path()).filePath("seite.html").toUtf8();
    QFile(QString::fromUtf8(page)).open(QIODevice::WriteOnly);

    EXPECT_TRUE(frame->OpenFileInBrowser(""));
    EXPECT_EQ(frame->MessagePanel, nullptr);

    EXPECT_FALSE(frame->OpenFileInBrowser("/tmp/programm.exe"));
    ASSERT_NE(frame->MessagePanel, nullptr);
    EXPECT_TRUE(frame->MessagePanel->isVisibleTo(frame));
    EXPECT_EQ(frame->MessagePanel->MessageText, "Kann diesen Datei-Typ nicht öffnen.");
    EXPECT_EQ(form->EnsureCalls, 0);

    // Viewable, but no browser and the window cannot make one.
    EXPECT_FALSE(frame->OpenFileInBrowser(page));
    EXPECT_EQ(form->EnsureCalls, 1);
    EXPECT_FALSE(frame->MessagePanel->isVisibleTo(frame));

    TFakeWVBrowser* browser = StartBrowser(frame);
    EXPECT_TRUE(frame->OpenFileInBrowser(page));
    EXPECT_EQ(QUrl(browser->Navigations.value(0)).toLocalFile().toUtf8(), page);
}

TEST_F(FrameTest, MessagePanelIsCentredAndHidden)
{
    form->show();
    QApplication::processEvents();
    frame->ShowFrameMessage("Hallo");
    TTextPanel* panel = frame->MessagePanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->x(), (frame->width() - panel->width()) / 2);
    EXPECT_EQ(panel->y(), (frame->height() - panel->height()) / 2);
    frame->ShowFrameMessage("Zweite Nachricht");
    EXPECT_EQ(frame->MessagePanel, panel);
    EXPECT_EQ(panel->MessageText, "Zweite Nachricht");
    frame->HideFrameMessage();
    EXPECT_FALSE(panel->isVisible());
}

// ---- Buttons --------------------------------------------------------------------------------

TEST_F(FrameTest, BackForwardStepsOnceAndNeverMoves)
{
    EXPECT_EQ(frame->BackForward->Position(), 50);
    EXPECT_GE(frame->BackForward->DownButton()->autoRepeatInterval(), 25);
    EXPECT_TRUE(frame->BackForward->DownButton()->autoRepeat());
    EXPECT_TRUE(frame->BackForward->UpButton()->autoRepeat());
    frame->TopPanel->setEnabled(true);
    frame->BackForward->UpButton()->click();   // no browser: nothing
    EXPECT_EQ(frame->BackForward->Position(), 50);

    TFakeWVBrowser* browser = StartBrowser(frame);
    // The arrows go where the history goes.
    EXPECT_FALSE(frame->BackForward->DownButton()->isEnabled());
    EXPECT_FALSE(frame->BackForward->UpButton()->isEnabled());
    for (const char* page : {"https://a.test/", "https://b.test/", "https://c.test/"}) {
        ASSERT_TRUE(frame->Navigate(page));
        ASSERT_TRUE(test::WaitFor([&] { return !browser->IsLoading(); }, 3000));
    }
    EXPECT_TRUE(frame->BackForward->DownButton()->isEnabled());
    EXPECT_FALSE(frame->BackForward->UpButton()->isEnabled());
    frame->BackForward->DownButton()->click();
    EXPECT_EQ(browser->GoBackCount, 1);
    EXPECT_EQ(browser->GoForwardCount, 0);
    frame->BackForward->DownButton()->click();
    EXPECT_EQ(browser->GoBackCount, 2);
    EXPECT_FALSE(frame->BackForward->DownButton()->isEnabled());
    EXPECT_TRUE(frame->BackForward->UpButton()->isEnabled());
    frame->BackForward->UpButton()->click();
    EXPECT_EQ(browser->GoForwardCount, 1);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(frame->BackForward, &left);
    EXPECT_EQ(browser->GoBackCount, 3);
    frame->BackForward->Step(TUpDownDirection::updNone);
    EXPECT_EQ(browser->GoBackCount + browser->GoForwardCount, 4);
    EXPECT_EQ(frame->BackForward->Position(), 50);
}

// While a page loads its tab and title line say so and Stop is on; a link
// under the pointer shows its address in the title line.
TEST_F(FrameTest, LoadingStateAndHoveredLinks)
{
    TFakeWVBrowser* browser = StartBrowser(frame);
    engine.Engine().AddPage(QStringLiteral("https://a.test/"), {200, QStringLiteral("Seite A"), QStringLiteral("x"), {}});
    EXPECT_FALSE(frame->StopBtn->isEnabled());
    engine.Engine().HoldCompletions = true;
    ASSERT_TRUE(frame->Navigate("https://a.test/"));
    EXPECT_TRUE(browser->IsLoading());
    EXPECT_TRUE(frame->Loading);
    EXPECT_TRUE(frame->StopBtn->isEnabled());
    EXPECT_TRUE(frame->DocTitleLabel->text().startsWith(QString::fromUtf8("\xE2\x86\xBB L\xC3\xA4" "dt \xE2\x80\xA6")))
        << frame->DocTitleLabel->text().toStdString();
    frame->StopBtn->click();
    EXPECT_EQ(browser->StopCount, 1);
    engine.Engine().HoldCompletions = false;
    engine.Engine().Flush();
    ASSERT_TRUE(test::WaitFor([&] { return !browser->IsLoading(); }, 3000));
    EXPECT_FALSE(frame->Loading);
    EXPECT_FALSE(frame->StopBtn->isEnabled());
    EXPECT_EQ(frame->DocTitleLabel->text(), QStringLiteral("Seite A"));

    browser->RaiseLinkHovered(QStringLiteral("https://b.test/ziel?x=1"));
    EXPECT_EQ(frame->DocTitleLabel->text(), QStringLiteral("https://b.test/ziel?x=1"));
    browser->RaiseLinkHovered(QString());
    EXPECT_EQ(frame->DocTitleLabel->text(), QStringLiteral("Seite A"));
}

TEST_F(FrameTest, ToolbarButtonsReachBrowserAndWindow)
{
    frame->TopPanel->setEnabled(true);
    frame->HomeBtn->click();
    frame->NewTabBtn->click();
    EXPECT_EQ(form->StartPages, std::vector<bool>{false});
    EXPECT_EQ(form->NewFrameCalls, 1);
    frame->ReloadBtn->click();   // no browser: nothing to do, nothing breaks
    frame->PrintBtn->click();

    TFakeWVBrowser* browser = StartBrowser(frame);
    frame->StopBtn->click(); // nothing loads: Stop is off
    EXPECT_EQ(browser->StopCount, 0);
    engine.Engine().HoldCompletions = true;
    ASSERT_TRUE(frame->Navigate("https://a.test/"));
    frame->ReloadBtn->click();
    frame->StopBtn->click();
    frame->PrintBtn->click();
    engine.Engine().HoldCompletions = false;
    EXPECT_EQ(browser->ReloadCount, 1);
    EXPECT_EQ(browser->StopCount, 1);
    EXPECT_EQ(browser->PrintUICount, 1);
    EXPECT_TRUE(frame->ShowPrintDialog());
}

TEST_F(FrameTest, CloseButtonOfAnUnregisteredFrameDiscardsItsBrowser)
{
    StartBrowser(frame);
    frame->CloseFrameBtn->click();
    EXPECT_EQ(frame->Browser(), nullptr);
    EXPECT_EQ(form->CloseCalls, 0);
    EXPECT_EQ(frame->MessagePanel->MessageText, "Browser verworfen");
}

// ---- Registry side ---------------------------------------------------------------------

TEST_F(FrameTest, TheBrowserFillsTheRoomBelowTheToolbar)
{
    form->resize(1058, 630);
    form->show();
    QApplication::processEvents();
    ASSERT_EQ(frame->size(), QSize(1058, 630)) << "fixture: the frame fills the window";
    StartBrowser(frame);
    EXPECT_EQ(frame->BrowserPanel->geometry(), QRect(0, 62, 1058, 630 - 62 - 254 - 12));

    // As the main window keeps it: no script panel, the page reaches the bottom.
    frame->ScriptPanel->hide();
    frame->ScriptPanelSplitter->hide();
    EXPECT_EQ(frame->BrowserPanel->geometry(), QRect(0, 62, 1058, 630 - 62));

    // A tab bar that registers the frame stays where it is: the frame keeps
    // all its room.
    auto* bar = new TTabBarFrame(form.get());
    bar->AddFrame(frame, "1");
    bar->changeToFrame(frame, false);
    QApplication::processEvents();
    EXPECT_EQ(frame->TabBar.data(), bar);
    EXPECT_EQ(bar->parentWidget(), form.get());
    EXPECT_FALSE(frame->isAncestorOf(bar));
    EXPECT_EQ(frame->BrowserPanel->geometry(), QRect(0, 62, 1058, 630 - 62));
}

TEST_F(FrameTest, SetFrameVisibleTakesTheEngineViewAlong)
{
    form->show();
    StartBrowser(frame);
    QWidget* host = frame->WebView->WindowParent.data();
    ASSERT_NE(host, nullptr);
    frame->SetFrameVisible(false);
    EXPECT_TRUE(frame->isHidden());
    EXPECT_TRUE(host->isHidden());
    frame->SetFrameVisible(true);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(host->isVisible());
}

TEST_F(FrameTest, CloseButtonOfARegisteredFrameAsksTheWindow)
{
    StartBrowser(frame);
    (new TTabBarFrame(form.get()))->AddFrame(frame, "1");
    frame->TopPanel->setEnabled(true);
    frame->CloseFrameBtn->click();
    EXPECT_EQ(form->CloseCalls, 1);
    EXPECT_NE(frame->Browser(), nullptr);
}

TEST_F(FrameTest, OwnerWindowIsTheWindowTheFrameSitsIn)
{
    EXPECT_EQ(frame->OwnerWindow(), form.get());
    TWebViewSimpleFrame loose;
    EXPECT_EQ(loose.OwnerWindow(), nullptr);
    TWebViewConfigRec otherConfig;
    ASSERT_TRUE(loose.CreateBrowser(&otherConfig));
    EXPECT_EQ(loose.OwnerWindow(), nullptr) << "the configuration names no window";
    TRecordingForm other;
    other.setCentralWidget(&loose);
    EXPECT_EQ(loose.OwnerWindow(), &other);
    other.takeCentralWidget();
}

// ---- PDF --------------------------------------------------------------------------------

class PdfButtonTest : public FrameTest {
protected:
    // Runs the PDF button; answer sees the dialog while it is shown and
    // decides how it ends. Returns the file name the dialog proposed, or
    // "<no dialog>".
    QString ClickPdf(std::function<void(QFileDialog*)> answer)
    {
        QString proposed = QStringLiteral("<no dialog>");
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
                proposed = edit->text();
            answer(dialog);
        });
        frame->PdfBtn->click();
        // A dialog that did not open leaves the timer; let it run.
        QApplication::processEvents();
        return proposed;
    }
    static void Cancel(QFileDialog* dialog) { dialog->reject(); }
};

TEST_F(PdfButtonTest, ProposedNamesFromTheTitleOnFirstAndLaterUse)
{
    frame->TopPanel->setEnabled(true);
    TFakeWVBrowser* browser = StartBrowser(frame);
    browser->RaiseDocumentTitleChanged("Report: 2024/05");
    EXPECT_EQ(ClickPdf(Cancel), "Report_ 2024_05.pdf");
    // Later uses show the name without its extension.
    browser->RaiseDocumentTitleChanged("  ");
    EXPECT_EQ(ClickPdf(Cancel), "Document");
    EXPECT_EQ(browser->PdfCount, 0);
}

TEST_F(PdfButtonTest, UntitledPageProposesDocumentPdf)
{
    frame->TopPanel->setEnabled(true);
    StartBrowser(frame);
    EXPECT_EQ(ClickPdf(Cancel), "Document.pdf");
}

TEST_F(PdfButtonTest, ConfirmedNameGetsThePdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = QDir(dir.path()).filePath("seite.pdf");
    frame->TopPanel->setEnabled(true);
    TFakeWVBrowser* browser = StartBrowser(frame);
    frame->ConfirmationMs = 300;
    frame->ShowFrameMessage("alt");
    ClickPdf([&](QFileDialog* dialog) {
        dialog->selectFile(target);
        static_cast<QDialog*>(dialog)->accept();
    });
    // The old message is gone.
    EXPECT_NE(frame->MessagePanel->MessageText, "alt");
    EXPECT_EQ(browser->PdfCount, 1);
    for (int i = 0; i < 20 && !QFile::exists(target); ++i)
        QApplication::processEvents();
    EXPECT_TRUE(QFile::exists(target));
    // The save confirms itself, and the confirmation goes by itself.
    ASSERT_TRUE(test::WaitFor([&] { return frame->MessagePanel->isVisibleTo(frame); }, 2000));
    EXPECT_EQ(frame->MessagePanel->MessageText, "PDF gespeichert: seite.pdf");
    EXPECT_TRUE(test::WaitFor([&] { return !frame->MessagePanel->isVisibleTo(frame); }, 2000));
}

TEST_F(PdfButtonTest, AFailedWriteIsReportedWithItsOwnName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = QDir(dir.path()).filePath("missing-folder/seite.pdf");
    frame->TopPanel->setEnabled(true);
    StartBrowser(frame);
    // What an earlier save through the window's menu leaves on the control.
    QObject::connect(frame->WebView, &TWebView::PdfWritten, frame,
                     [this](bool, const QString&) { frame->ShowFrameMessage("earlier.pdf"); });
    ClickPdf([&](QFileDialog* dialog) {
        dialog->selectFile(target);
        static_cast<QDialog*>(dialog)->accept();
    });
    for (int i = 0; i < 50 && !(frame->MessagePanel && frame->MessagePanel->isVisibleTo(frame)); ++i) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    ASSERT_NE(frame->MessagePanel, nullptr);
    EXPECT_TRUE(frame->MessagePanel->isVisibleTo(frame));
    const QByteArray shown = frame->MessagePanel->MessageText;
    EXPECT_TRUE(shown.startsWith("Die PDF-Datei konnte nicht gespeichert werden: ")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("missing-folder/seite.pdf")) << shown.toStdString();
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(PdfButtonTest, WithoutBrowserOnlyTheMessageGoes)
{
    frame->TopPanel->setEnabled(true);
    frame->ShowFrameMessage("alt");
    EXPECT_EQ(ClickPdf(Cancel), "<no dialog>");
    EXPECT_FALSE(frame->MessagePanel->isVisibleTo(frame));
}

} // namespace
} // namespace lv
