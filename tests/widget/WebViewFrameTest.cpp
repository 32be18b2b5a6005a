/*
 * Exercises the toolbar-carrying browser frame and its plain base class on a fake engine: layout,
 * engine events, address entry, local files, messages and closing. Most tests share a fixture that
 * puts one frame into a window which records the requests it gets. A test starts the frame's
 * browser, raises events on the fake or calls frame commands, and then compares the frame's fields
 * and widgets with what the window recorded. The window's settable results decide how a frame
 * fares when it has to ask for help. Raising an event needs a started browser, while the toolbar
 * and layout tests build frames of their own without an engine.
 */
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

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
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
    // The answer comes from a function rather than a flag, so a test can create the frame's
    // browser inside the call and have it ready when the frame goes on.
    bool EnsureBrowser() override
    {
        ++EnsureCalls;
        // The check comes first because calling an empty std::function throws; with nothing set,
        // the window behaves like one that cannot supply a browser.
        return EnsureResult ? EnsureResult() : false;
    }
    // Counts the request and makes no frame, so a caller gets null back.
    TFrameBase* NewBrowserFrame() override
    {
        ++NewFrameCalls;
        return nullptr;
    }
    void CloseBrowserFrame() override { ++CloseCalls; }
    // Records first and then forwards. The base call has to stay, since the caption tests read
    // windowTitle() and this override does not set the caption itself.
    void ShowDocumentTitle(TFrameBase* Frame, const QByteArray& Title) override
    {
        Titles.emplace_back(Frame, Title);
        TWebViewForm::ShowDocumentTitle(Frame, Title);
    }
    // Keeps the text exactly as it arrives, so a test can tell whether the frame trimmed it.
    // GoToResult selects what the frame does after Enter: true for a page on its way, false for a
    // refused address.
    bool GoToAddress(const QByteArray& Text) override
    {
        GoTo.push_back(Text);
        return GoToResult;
    }
    bool ShowStartPage(bool TemplateOnly) override
    {
        StartPages.push_back(TemplateOnly);
        return true;
    }

    std::function<bool()> EnsureResult;
    bool GoToResult = true;
    int EnsureCalls = 0;
    int NewFrameCalls = 0;
    int CloseCalls = 0;
    // In call order, so back() is the latest report; the pointer tells which of several frames in
    // one window sent it.
    std::vector<std::pair<TFrameBase*, QByteArray>> Titles;
    std::vector<QByteArray> GoTo;
    std::vector<bool> StartPages;
};

// Gives a test one window with one toolbar frame as its central widget. No browser exists until
// StartBrowser is called, so tests can also check the frame's behaviour before that.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures this, so it must not stay installed beyond the fixture. The call
        // returns the hook that was set before, which TearDown puts back.
        previousHook = SetMessageBoxHook([this](const QString& text) { messages << text; });
        FreePdfSaveDialog();
        form->resize(1058, 700);
        // Hands the frame to the window, which from here on owns and deletes it; the fixture keeps
        // a plain pointer.
        form->setCentralWidget(frame);
    }
    void TearDown() override
    {
        // The window goes first and takes the frame with it, while the message hook is still set;
        // text reported during destruction therefore still lands in messages.
        form.reset();
        FreePdfSaveDialog();
        SetMessageBoxHook(previousHook);
    }

    // The cast is unchecked. It holds because the engine scope makes the fake the source of
    // browsers here; a frame without a browser gives null.
    TFakeWVBrowser* BrowserOf(TWebViewSimpleFrame* f) const
    {
        return static_cast<TFakeWVBrowser*>(f->Browser());
    }
    // Passes the fixture's single config whichever frame is given, which is how two frames come to
    // share one configuration. It uses EXPECT because a fatal assertion cannot stand in a function
    // that returns a value, so after a failed start the caller still gets a pointer and has to
    // check it.
    TFakeWVBrowser* StartBrowser(TWebViewSimpleFrame* f)
    {
        EXPECT_TRUE(f->CreateBrowser(&config));
        return BrowserOf(f);
    }

    // Declared before the window, so the fake engine is in place when frames are built and is
    // destroyed after them.
    TFakeEngineScope engine;
    TWebViewConfigRec config;
    TMessageBoxHook previousHook;
    QStringList messages;
    std::unique_ptr<TRecordingForm> form = std::make_unique<TRecordingForm>();
    // Created without a parent; until SetUp hands it to the window nothing else would delete it.
    TWebViewFrame* frame = new TWebViewFrame;
};

// ---- Toolbar ------------------------------------------------------------------

// The frame with six commands before its address field and four after it.
struct TToolbarFixture {
    TWebViewFrame Frame;
    // The lists hold plain pointers; the actions are children of Frame and die with it.
    QList<QAction*> Leading, Trailing;
    TToolbarFixture()
    {
        // Indexes 0 to 5 go to Leading and 6 to 9 to Trailing, which gives the six and four the
        // tests count on.
        for (int i = 0; i < 10; ++i) {
            QPixmap icon(22, 22);
            icon.fill(Qt::darkGray);
            auto* action = new QAction(QIcon(icon), QStringLiteral("Befehl %1").arg(i), &Frame);
            (i < 6 ? Leading : Trailing) << action;
        }
        Frame.AddToolbarActions(Leading, Trailing);
        // A new frame keeps its toolbar disabled until a browser exists. None is started here, so
        // it is switched on by hand.
        Frame.TopPanel->setEnabled(true);
    }
    // Whether the toolbar shows Action as a button of its own (not in its
    // overflow menu).
    bool Shown(QAction* action) const
    {
        // Gives null for an action the toolbar has no widget for, hence the check before
        // isVisible(). A button moved into the overflow menu still exists but is hidden.
        QWidget* button = Frame.TopPanel->widgetForAction(action);
        return button && button->isVisible();
    }
    QWidget* Overflow() const
    {
        // This is the object name Qt itself gives the extension button. It is internal to Qt, so a
        // change there would make the lookup return null.
        return Frame.TopPanel->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
    }
};

// Runs the same ten commands at three widths. A fresh frame is built for each width, so no layout
// carries over from the case before.
TEST(WebViewFrameToolbar, TheAddressFieldTakesTheRoomAndButtonsGiveWayFirst)
{
    struct Case {
        int width;
        bool allShown;
    } cases[] = {{1058, true}, {800, true}, {420, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TToolbarFixture t;
        t.Frame.resize(c.width, 630);
        t.Frame.show();
        // Layout settles through the event loop, so the test waits for the toolbar to reach the
        // frame's width before it measures anything.
        ASSERT_TRUE(test::WaitFor([&] { return t.Frame.TopPanel->width() == c.width; }, 2000));
        QApplication::processEvents();
        // Commands keep their order around the field.
        const QList<QAction*> order = t.Frame.TopPanel->actions();
        // Six leading commands, the address field and four trailing ones make 11 entries:
        // positions 0 to 5, then 6 for the field, then 7 to 10.
        ASSERT_EQ(order.size(), 11);
        EXPECT_EQ(order.mid(0, 6), t.Leading);
        EXPECT_EQ(order.mid(7), t.Trailing);
        const int field = t.Frame.AddressEdit->width();
        // Holds at the narrow width as well: the field may fall short of its minimum by at most 20
        // pixels, so the buttons have to yield instead.
        EXPECT_GE(field, MinimumAddressWidth - 20);
        bool all = true;
        for (QAction* a : t.Leading + t.Trailing)
            all = all && t.Shown(a);
        EXPECT_EQ(all, c.allShown);
        if (c.allShown) {
            // Every pixel not needed by a button is the field's.
            int buttons = 0;
            for (QAction* a : t.Leading + t.Trailing)
                buttons += t.Frame.TopPanel->widgetForAction(a)->width();
            // The 80 pixels allow for whatever else takes up room in the toolbar. If the ten
            // buttons came to 300 pixels in the 1058 case, the field would have to be wider than
            // 678.
            EXPECT_GT(field, c.width - buttons - 80);
        } else {
            ASSERT_NE(t.Overflow(), nullptr);
            EXPECT_TRUE(t.Overflow()->isVisible());
            // The first buttons stay, the last ones leave first.
            EXPECT_TRUE(t.Shown(t.Leading.first()));
            EXPECT_FALSE(t.Shown(t.Trailing.last()));
        }
    }
}

// Checks a frame without a browser. The geometry is exact, so changing the height of the script
// panel or of its splitter has to be matched here.
TEST(WebViewFrameLayout, ToolbarOnTopScriptPanelAtTheBottom)
{
    TWebViewFrame f;
    f.resize(1058, 630);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.HeaderControl.data(), f.TopPanel);
    EXPECT_EQ(f.TopPanel->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(f.TopPanel->width(), 1058);
    // Measured from the bottom edge: the panel starts at 630 - 254 = 376, and the 12-pixel
    // splitter covers 364 to 375, directly above it.
    EXPECT_EQ(f.ScriptPanel->geometry(), QRect(0, 630 - 254, 1058, 254));
    EXPECT_EQ(f.ScriptPanelSplitter->geometry(), QRect(0, 630 - 254 - 12, 1058, 12));
    EXPECT_FALSE(f.TopPanel->isEnabled());
    EXPECT_FALSE(f.ScriptPanel->isEnabled());
    // Nothing to say before a page: no stand-in text, but the line keeps its height.
    EXPECT_EQ(f.DocTitleLabel->text(), QString());
    EXPECT_GE(f.DocTitleLabel->height(), f.DocTitleLabel->fontMetrics().height());
    // The title line sits under the field, as wide as it.
    EXPECT_GT(f.DocTitleLabel->mapTo(&f, QPoint()).y(), f.AddressEdit->mapTo(&f, QPoint()).y());
    EXPECT_EQ(f.font().pixelSize(), 13);
}

// ---- Browser life cycle ---------------------------------------------------------

TEST_F(FrameTest, CreateBrowserEnablesTheToolbarAndASecondCallChangesNothing)
{
    TFakeWVBrowser* browser = StartBrowser(frame);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(frame->TopPanel->isEnabled());
    EXPECT_TRUE(frame->ScriptPanel->isEnabled());
    TWebView* control = frame->WebView;

    // Owned by the window as an ordinary child; the central widget stays the fixture's frame.
    auto* other = new TWebViewFrame(form.get());
    StartBrowser(other);
    // Again on the first frame: no new browser; each frame hears its own
    // browser only.
    EXPECT_TRUE(frame->CreateBrowser(&config));
    EXPECT_EQ(frame->WebView, control);
    EXPECT_EQ(BrowserOf(frame), browser);
    // Two frames, two browsers: the repeated CreateBrowser on the first frame added none.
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
    // Declared after panel and so destroyed before it, while the widget that parents its browser
    // still exists.
    TWebView extra;
    // The three steps depend on this order: the loader needs a configuration, the objects need a
    // started loader, and connecting needs the objects.
    ASSERT_TRUE(extra.StartLoader(&config));
    ASSERT_TRUE(extra.CreateBrowserObjects(&panel));
    ASSERT_TRUE(extra.ConnectBrowser());
    static_cast<TFakeWVBrowser*>(extra.Browser.data())->RaiseDocumentTitleChanged("Dritter");
    EXPECT_EQ(other->DocumentTitle, "Zweiter");
    EXPECT_EQ(frame->DocumentTitle, "Erster");
}

TEST_F(FrameTest, ABrowserReadyLaterGetsTheAddressAskedForMeanwhileAndReportsToTheFrame)
{
    // The browser object exists at once but becomes ready about 100 ms later, which opens a gap
    // for the Navigate call below.
    engine.Engine().ReadyAfterMs = 100;
    engine.Engine().AddPage("http://spaet.test/", fake::TFakePage{200, "Spät", "x", {}});
    TFakeWVBrowser* browser = StartBrowser(frame);
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->Initialized());
    EXPECT_TRUE(frame->TopPanel->isEnabled());
    // True means accepted, not loaded. The address is held back, so the fake has seen no
    // navigation yet; it arrives there once, after the browser is ready.
    EXPECT_TRUE(frame->Navigate("http://spaet.test/"));
    EXPECT_TRUE(browser->Navigations.isEmpty());
    ASSERT_TRUE(test::WaitFor([&] { return frame->DocumentTitle == "Spät"; }, 3000));
    EXPECT_EQ(browser->Navigations, QStringList{"http://spaet.test/"});
    EXPECT_EQ(frame->Address, "http://spaet.test/");
}

TEST_F(FrameTest, FailedEngineStartLeavesTheToolbarDisabled)
{
    // Makes the fake loader fail with this text. The frame has to pass the failure on as false and
    // also keep its controls disabled, since they would have no browser to act on.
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
    // Guards the raw pointers used below and makes sure that the shared configuration did not lead
    // to a shared browser.
    ASSERT_TRUE(a && b && a != b);

    // Both events are raised for the first browser before the second gets any, so a handler
    // overwritten by the second frame would show up as a wrong address or title.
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
    // With this on, the window's caption follows the page title. The text set next is what the
    // caption has to return to once the browser is discarded.
    form->TitleInCaption = true;
    form->setWindowTitle("Lanternview");
    TFakeWVBrowser* browser = StartBrowser(frame);
    browser->RaiseSourceChanged("https://x.example/");
    browser->RaiseDocumentTitleChanged("Titel");
    browser->RaiseNavigationCompleted(true);
    ASSERT_EQ(form->windowTitle(), "Titel");

    frame->DiscardBrowser();
    EXPECT_EQ(frame->Browser(), nullptr);
    // The control object survives; it is its browser that goes, which is why a later CreateBrowser
    // can work on the same frame.
    EXPECT_NE(frame->WebView, nullptr);
    ASSERT_NE(frame->MessagePanel, nullptr);
    // The window is never shown in this test, so isVisible() would be false anyway; isVisibleTo()
    // asks whether the panel would appear with its frame.
    EXPECT_TRUE(frame->MessagePanel->isVisibleTo(frame));
    EXPECT_EQ(frame->MessagePanel->MessageText, "Browser verworfen");
    ASSERT_FALSE(form->Titles.empty());
    // Discarding tells the window through an empty title for this frame, which also resets the
    // caption.
    EXPECT_EQ(form->Titles.back(), std::make_pair(static_cast<TFrameBase*>(frame), QByteArray()));
    EXPECT_EQ(form->windowTitle(), "Lanternview");
    EXPECT_TRUE(frame->DocTitleLabel->text().isEmpty());
    EXPECT_TRUE(frame->AddressEdit->text().isEmpty());
    // The widgets are cleared but the page data stays: address, title and a state of 2 are still
    // there for whoever wants to bring the page back.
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
    // The message panel is made on first use, and with no browser to discard there is nothing to
    // announce, so it does not exist yet.
    EXPECT_EQ(frame->MessagePanel, nullptr);
    EXPECT_TRUE(frame->AddressEdit->text().isEmpty());
    EXPECT_TRUE(form->Titles.empty());
}

// ---- Events of the engine ---------------------------------------------------------

TEST_F(FrameTest, TitleShowsShortenedInTheLabelAndInFullInTheCaption)
{
    form->TitleInCaption = true;
    TFakeWVBrowser* browser = StartBrowser(frame);
    // Ten characters over the label's limit: the label keeps 60 and adds three dots, 63 in all,
    // while DocumentTitle and the caption keep the full 70.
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
    // The format needs its own check, as text() would return the same string even if the label
    // rendered it as bold.
    EXPECT_EQ(frame->DocTitleLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(frame->DocTitleLabel->text(), "<b>fett</b>");
}

TEST_F(FrameTest, NavigationStateOfTheToolbarFrameGoesStraightToTwo)
{
    TFakeWVBrowser* browser = StartBrowser(frame);
    // Set so that the test can see it survive the source change; the plain frame clears it at the
    // same point.
    frame->DesignMode = true;
    browser->RaiseSourceChanged("https://x.example/");
    // A source change updates the address here but not the state. A completed navigation takes it
    // from 0 to 2, and a later source change does not lower it again.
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
    // Without a toolbar or script panel the browser area covers the whole frame.
    EXPECT_EQ(plain->BrowserPanel->geometry(), plain->rect());
    plain->DesignMode = true;
    browser->RaiseSourceChanged("https://x.example/");
    // Unlike the toolbar frame, the plain one passes through 1 on a source change and leaves
    // design mode at the same time.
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

TEST_F(FrameTest, FolderStyleOnlyForTheFramesOwnBrowser)
{
    auto* second = new TWebViewFrame(form.get());
    TFakeWVBrowser* a = StartBrowser(frame);
    TFakeWVBrowser* b = StartBrowser(second);
    a->RaiseSourceChanged("file:///tmp/");
    // An event of another browser reaching this frame's handler is ignored.
    frame->BrowserNavigationCompleted(b);
    // The handler was called directly, because the normal wiring does not bring another browser's
    // event here. Had it been accepted, the state would be 2.
    EXPECT_EQ(frame->NavigationState, 0);
    EXPECT_TRUE(a->ScriptCalls.isEmpty());
    EXPECT_TRUE(b->ScriptCalls.isEmpty());
}

// ---- Address field and Go --------------------------------------------------------------

TEST_F(FrameTest, BlankGoRestoresTheCurrentAddress)
{
    struct Case {
        // What the engine reports as the page's address; shown is what the field makes of it. A
        // file address turns into a plain path with %20 decoded to a blank, a web address stays as
        // it is.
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
        // Blanks alone count as no input, so Go puts the current address back and selects it, and
        // the window is not asked to go anywhere.
        frame->AddressEdit->setText("   ");
        frame->GoToTypedAddress();
        EXPECT_EQ(frame->AddressEdit->text(), c.shown);
        EXPECT_EQ(frame->AddressEdit->selectedText(), c.shown);
    }
    EXPECT_TRUE(form->GoTo.empty());
}

// Enter hands the untrimmed text to the window; when a page is on its way
// the page gets the keys (Page Down scrolls it), else the field keeps them
// for a correction.
TEST_F(FrameTest, EnterInTheAddressFieldGoesWithTheUntrimmedTextAndGivesThePageTheKeys)
{
    TFakeWVBrowser* browser = StartBrowser(frame);
    form->show();
    form->activateWindow();
    // Key and focus checks need an active window, which the window system grants in its own time.
    ASSERT_TRUE(test::WaitFor([&] { return form->isActiveWindow(); }, 5000));
    frame->AddressEdit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(frame->AddressEdit->hasFocus());
    // Taken as a starting value rather than assumed to be zero, since showing the window may
    // already have moved the focus.
    const int focusBefore = browser->MoveFocusCount;

    // First the refused case: the window gets the text, but the page must not get the focus, so
    // the user can correct the address.
    form->GoToResult = false;
    frame->AddressEdit->setText("  nirgends  ");
    QTest::keyClick(frame->AddressEdit, Qt::Key_Return);
    ASSERT_EQ(form->GoTo.size(), 1u);
    EXPECT_EQ(form->GoTo[0], "  nirgends  ");
    EXPECT_EQ(browser->MoveFocusCount, focusBefore);

    form->GoToResult = true;
    frame->AddressEdit->setText("  example.org  ");
    // Key_Enter is the keypad's key and Key_Return the main one; both have to trigger Go.
    QTest::keyClick(frame->AddressEdit, Qt::Key_Enter);
    ASSERT_EQ(form->GoTo.size(), 2u);
    EXPECT_EQ(form->GoTo[1], "  example.org  ");
    EXPECT_EQ(browser->MoveFocusCount, focusBefore + 1);
}

TEST_F(FrameTest, NavigateSelectsTheAddressAndFocusesThePage)
{
    TFakeWVBrowser* browser = StartBrowser(frame);
    frame->AddressEdit->setText("https://example.org/");
    EXPECT_TRUE(frame->Navigate("https://example.org/"));
    EXPECT_EQ(browser->Navigations.value(0), "https://example.org/");
    // Selected although the keys go to the page, so that typing replaces the address as soon as
    // the user returns to the field.
    EXPECT_EQ(frame->AddressEdit->selectedText(), "https://example.org/");
    EXPECT_EQ(browser->MoveFocusCount, 1);
}

TEST_F(FrameTest, NavigateWithoutBrowserAsksTheWindow)
{
    EXPECT_FALSE(frame->Navigate("https://example.org/"));
    // The frame asks its window once, and gives up when that brings no browser.
    EXPECT_EQ(form->EnsureCalls, 1);

    // The window starts this frame's browser.
    form->EnsureResult = [this] { return frame->CreateBrowser(&config); };
    EXPECT_TRUE(frame->Navigate("https://example.org/"));
    EXPECT_EQ(BrowserOf(frame)->Navigations.value(0), "https://example.org/");

    // A window that reports a browser for another frame does not crash this one.
    auto* idle = new TWebViewFrame(form.get());
    // Claims success without giving this frame a browser, so the frame must check for itself and
    // not rely on the result.
    form->EnsureResult = [] { return true; };
    EXPECT_FALSE(idle->Navigate("https://example.org/"));
}

// ---- Local files ---------------------------------------------------------------------------

TEST_F(FrameTest, OpenFileInBrowser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray page = QDir(dir.path()).filePath("seite.html").toUtf8();
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(QString::fromUtf8(page)).open(QIODevice::WriteOnly);

    // An empty name counts as done: no message, no request to the window.
    EXPECT_TRUE(frame->OpenFileInBrowser(""));
    EXPECT_EQ(frame->MessagePanel, nullptr);

    // The type is checked before a browser is sought, which is why the window has not been asked
    // by the end of this block.
    EXPECT_FALSE(frame->OpenFileInBrowser("/tmp/programm.exe"));
    ASSERT_NE(frame->MessagePanel, nullptr);
    EXPECT_TRUE(frame->MessagePanel->isVisibleTo(frame));
    EXPECT_EQ(frame->MessagePanel->MessageText, "Kann diesen Datei-Typ nicht öffnen.");
    EXPECT_EQ(form->EnsureCalls, 0);

    // Viewable, but no browser and the window cannot make one.
    EXPECT_FALSE(frame->OpenFileInBrowser(page));
    EXPECT_EQ(form->EnsureCalls, 1);
    // The message about the earlier file is taken away as soon as a viewable one is tried, even
    // though that attempt fails as well.
    EXPECT_FALSE(frame->MessagePanel->isVisibleTo(frame));

    TFakeWVBrowser* browser = StartBrowser(frame);
    EXPECT_TRUE(frame->OpenFileInBrowser(page));
    // The browser gets an encoded file address, so it is turned back into a path before the
    // comparison.
    EXPECT_EQ(QUrl(browser->Navigations.value(0)).toLocalFile().toUtf8(), page);
}

TEST_F(FrameTest, MessagePanelIsABarBelowTheToolbarAndHides)
{
    form->show();
    QApplication::processEvents();
    frame->ShowFrameMessage("Hallo");
    TTextPanel* panel = frame->MessagePanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->x(), 0);
    EXPECT_EQ(panel->width(), frame->width());
    // QRect::bottom() is the last row inside the toolbar, so one more is the first row below it.
    EXPECT_EQ(panel->y(), frame->TopPanel->geometry().bottom() + 1);
    frame->ShowFrameMessage("Zweite Nachricht");
    // The same panel takes the new text; a second message does not stack another bar.
    EXPECT_EQ(frame->MessagePanel, panel);
    EXPECT_EQ(panel->MessageText, "Zweite Nachricht");
    frame->HideFrameMessage();
    EXPECT_FALSE(panel->isVisible());
}

// ---- Buttons --------------------------------------------------------------------------------

TEST_F(FrameTest, BackAndForwardFollowTheHistoryAndSayWhenItChanges)
{
    frame->GoBack();   // no browser: nothing
    EXPECT_FALSE(frame->CanGoBack());
    TFakeWVBrowser* browser = StartBrowser(frame);
    int changes = 0;
    QObject::connect(frame, &TWebViewFrame::NavigationStateChanged, [&] { ++changes; });
    EXPECT_FALSE(frame->CanGoBack());
    EXPECT_FALSE(frame->CanGoForward());
    // Builds the history a, b, c. Waiting for each load before the next keeps three separate
    // entries.
    for (const char* page : {"https://a.test/", "https://b.test/", "https://c.test/"}) {
        ASSERT_TRUE(frame->Navigate(page));
        ASSERT_TRUE(test::WaitFor([&] { return !browser->IsLoading(); }, 3000));
    }
    // A lower limit, because one navigation may announce more than one change.
    EXPECT_GE(changes, 3);
    EXPECT_TRUE(frame->CanGoBack());
    EXPECT_FALSE(frame->CanGoForward());
    frame->GoBack();
    ASSERT_TRUE(test::WaitFor([&] { return !browser->IsLoading(); }, 3000));
    frame->GoBack();
    ASSERT_TRUE(test::WaitFor([&] { return !browser->IsLoading(); }, 3000));
    // Two steps back from c end at a: nothing further back, but two pages ahead.
    EXPECT_EQ(browser->GoBackCount, 2);
    EXPECT_FALSE(frame->CanGoBack());
    EXPECT_TRUE(frame->CanGoForward());
    frame->GoForward();
    EXPECT_EQ(browser->GoForwardCount, 1);
}

// While a page loads its tab and title line say so and Stop is on; a link
// under the pointer shows its address in the title line.
TEST_F(FrameTest, LoadingStateAndHoveredLinks)
{
    TFakeWVBrowser* browser = StartBrowser(frame);
    engine.Engine().AddPage(QStringLiteral("https://a.test/"), {200, QStringLiteral("Seite A"), QStringLiteral("x"), {}});
    EXPECT_FALSE(frame->Loading);
    // Holds the load open so that the state in between can be examined; without this it might be
    // over before the checks run.
    engine.Engine().HoldCompletions = true;
    ASSERT_TRUE(frame->Navigate("https://a.test/"));
    EXPECT_TRUE(browser->IsLoading());
    EXPECT_TRUE(frame->Loading);
    // The literal is split after \xA4 because the d that follows is a hex digit and would be read
    // as part of the escape.
    EXPECT_TRUE(frame->DocTitleLabel->text().startsWith(QString::fromUtf8("\xE2\x86\xBB L\xC3\xA4" "dt \xE2\x80\xA6")))
        << frame->DocTitleLabel->text().toStdString();
    frame->StopLoading();
    EXPECT_EQ(browser->StopCount, 1);
    // The stop was counted, but the fake's load is still held. Releasing it lets the page finish,
    // and its title replaces the loading text.
    engine.Engine().HoldCompletions = false;
    engine.Engine().Flush();
    ASSERT_TRUE(test::WaitFor([&] { return !browser->IsLoading(); }, 3000));
    EXPECT_FALSE(frame->Loading);
    EXPECT_EQ(frame->DocTitleLabel->text(), QStringLiteral("Seite A"));

    browser->RaiseLinkHovered(QStringLiteral("https://b.test/ziel?x=1"));
    EXPECT_EQ(frame->DocTitleLabel->text(), QStringLiteral("https://b.test/ziel?x=1"));
    // An empty address means that the pointer has left the link, so the page title comes back.
    browser->RaiseLinkHovered(QString());
    EXPECT_EQ(frame->DocTitleLabel->text(), QStringLiteral("Seite A"));
}

TEST_F(FrameTest, PageCommandsReachTheBrowser)
{
    frame->Reload(false);   // no browser: nothing to do, nothing breaks
    frame->StopLoading();

    TFakeWVBrowser* browser = StartBrowser(frame);
    frame->StopLoading(); // nothing loads: nothing to stop
    EXPECT_EQ(browser->StopCount, 0);
    // Keeps the page loading, so the StopLoading further down has something to stop.
    engine.Engine().HoldCompletions = true;
    ASSERT_TRUE(frame->Navigate("https://a.test/"));
    frame->Reload(false);
    EXPECT_FALSE(browser->LastReloadBypassedCache);
    frame->Reload(true);
    EXPECT_TRUE(browser->LastReloadBypassedCache);
    frame->StopLoading();
    engine.Engine().HoldCompletions = false;
    // Both reloads count, but just one stop: the calls made without a browser or without a load
    // never got through.
    EXPECT_EQ(browser->ReloadCount, 2);
    EXPECT_EQ(browser->StopCount, 1);
    EXPECT_TRUE(frame->ShowPrintDialog());
    EXPECT_EQ(browser->PrintUICount, 1);
}

TEST_F(FrameTest, CloseButtonOfAnUnregisteredFrameDiscardsItsBrowser)
{
    StartBrowser(frame);
    frame->CloseFrame();
    EXPECT_EQ(frame->Browser(), nullptr);
    // No tab bar knows this frame, so it deals with closing itself and the window is not involved;
    // compare the registered frame further down.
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
    const int top = frame->TopPanel->height();
    // What the toolbar, the script panel and the splitter leave over: 364 - top. With a toolbar 60
    // pixels high that would be 304.
    EXPECT_EQ(frame->BrowserPanel->geometry(), QRect(0, top, 1058, 630 - top - 254 - 12));

    // As the main window keeps it: no script panel, the page reaches the bottom.
    frame->ScriptPanel->hide();
    frame->ScriptPanelSplitter->hide();
    // No events are processed after the two hide() calls, so the frame has to lay itself out anew
    // at once.
    EXPECT_EQ(frame->BrowserPanel->geometry(), QRect(0, top, 1058, 630 - top));

    // A tab bar that registers the frame stays where it is: the frame keeps
    // all its room.
    auto* bar = new TTabBarFrame(form.get());
    bar->AddFrame(frame, "1");
    bar->changeToFrame(frame, false);
    QApplication::processEvents();
    // Registering gives the frame a link to the bar but leaves the bar's parent alone; otherwise
    // it would take room from the page.
    EXPECT_EQ(frame->TabBar.data(), bar);
    EXPECT_EQ(bar->parentWidget(), form.get());
    EXPECT_FALSE(frame->isAncestorOf(bar));
    EXPECT_EQ(frame->BrowserPanel->geometry(), QRect(0, top, 1058, 630 - top));
}

TEST_F(FrameTest, SetFrameVisibleTakesTheEngineViewAlong)
{
    form->show();
    StartBrowser(frame);
    QWidget* host = frame->WebView->WindowParent.data();
    ASSERT_NE(host, nullptr);
    frame->SetFrameVisible(false);
    EXPECT_TRUE(frame->isHidden());
    // isHidden() is true only for a widget hidden itself, not for one whose parent is hidden, so
    // this shows that the host was switched off too.
    EXPECT_TRUE(host->isHidden());
    frame->SetFrameVisible(true);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(host->isVisible());
}

TEST_F(FrameTest, CloseButtonOfARegisteredFrameAsksTheWindow)
{
    StartBrowser(frame);
    (new TTabBarFrame(form.get()))->AddFrame(frame, "1");
    frame->CloseFrame();
    EXPECT_EQ(form->CloseCalls, 1);
    // With a tab bar the decision belongs to the window, so the browser is still there after the
    // request.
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
    // The window took ownership of loose, which lives on the stack. It has to be taken out again,
    // or the window, destroyed first, would delete it.
    other.takeCentralWidget();
}

} // namespace
} // namespace lv
