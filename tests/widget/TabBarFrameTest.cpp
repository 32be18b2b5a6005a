// The tab bar: its strip (a QTabBar: captions, close buttons, middle click,
// dragging, scrolling) and the frame registry behind it, on a window that
// keeps its frames in a stack below the bar as the main window does.
#include "ui/TabBarFrame.h"

#include "browser/MessageBoxes.h"
#include "ui/WebViewSimpleFrame.h"

#include "support/WaitFor.h"
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace lv {
namespace {

// Takes the message boxes' texts instead of showing modal dialogs.
class MessageCatcher {
public:
    MessageCatcher()
        : previous(SetMessageBoxHook([this](const QString& text) { messages << text; }))
    {
    }
    ~MessageCatcher() { SetMessageBoxHook(previous); }

    QStringList messages;

private:
    TMessageBoxHook previous;
};

// Frames are freed once the current event has returned.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The close button Qt gives a tab, on whichever side the style puts it.
QAbstractButton* CloseButtonOf(QTabBar* strip, int index)
{
    for (auto side : {QTabBar::RightSide, QTabBar::LeftSide})
        if (auto* button = qobject_cast<QAbstractButton*>(strip->tabButton(index, side)))
            return button;
    return nullptr;
}

// The strip's arrows that scroll it while its tabs do not fit.
QList<QToolButton*> ScrollButtons(const QTabBar* strip)
{
    return strip->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// Whether tab index is wholly in view: inside the strip, clear of its arrows.
bool TabInView(const QTabBar* strip, int index)
{
    const QRect tab = strip->tabRect(index);
    if (index < 0 || !strip->rect().contains(tab))
        return false;
    for (const QToolButton* arrow : ScrollButtons(strip))
        if (arrow->isVisible() && arrow->geometry().intersects(tab))
            return false;
    return true;
}

// A browser window that counts the hooks the registry calls, with the tab
// bar above a stack of frames. With OpensFrames it opens a frame on
// NewBrowserFrame the way the main window does: the shown frame is hidden
// and the bar's active frame cleared first, so the new frame remembers no
// predecessor.
class TestForm : public TWebViewForm {
public:
    TestForm()
    {
        auto* area = new QWidget(this);
        auto* column = new QVBoxLayout(area);
        column->setContentsMargins(0, 0, 0, 0);
        Stack = new QStackedWidget(area);
        TabBar = new TTabBarFrame(this, Stack);
        column->addWidget(TabBar);
        column->addWidget(Stack, 1);
        setCentralWidget(area);
        resize(1000, 700);
    }

    TWebViewSimpleFrame* AddFrame()
    {
        auto* frame = new TWebViewSimpleFrame(Stack);
        frame->hide();
        TabBar->AddFrame(frame, QByteArray::number(TabBar->TabCount() + 1));
        TabBar->changeToFrame(frame, false);
        return frame;
    }

    TWebViewSimpleFrame* AddFrameAsMainWindow()
    {
        TabBar->DeactivateFrame();
        return AddFrame();
    }

    TFrameBase* NewBrowserFrame() override
    {
        ++NewFrameCalls;
        return OpensFrames ? AddFrameAsMainWindow() : nullptr;
    }
    void FocusBrowser() override { ++FocusCalls; }
    void ShowDocumentTitle(TFrameBase* Frame, const QByteArray& Title) override
    {
        Titles << Title;
        TWebViewForm::ShowDocumentTitle(Frame, Title);
    }

    QStackedWidget* Stack = nullptr;
    TTabBarFrame* TabBar = nullptr;
    bool OpensFrames = false;
    int NewFrameCalls = 0;
    int FocusCalls = 0;
    QList<QByteArray> Titles;
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TestForm>();
        form->show();
        A = form->AddFrameAsMainWindow();
        B = form->AddFrameAsMainWindow();
        C = form->AddFrameAsMainWindow();
        bar = form->TabBar;
        strip = bar->Strip();
    }
    void TearDown() override
    {
        form.reset();
        FlushDeletes();
    }

    // Exactly one frame shows, and the bar, its strip, the stack and the
    // window agree on it.
    void ExpectActive(TWebViewSimpleFrame* frame)
    {
        EXPECT_EQ(bar->ActiveFrame.data(), frame);
        EXPECT_EQ(form->ActiveFrame.data(), frame);
        for (auto* f : form->findChildren<TWebViewSimpleFrame*>())
            EXPECT_EQ(!f->isHidden(), f == frame) << bar->IndexOf(f);
        if (frame) {
            EXPECT_EQ(frame->TabBar.data(), bar);
            ASSERT_GE(bar->IndexOf(frame), 0);
            EXPECT_EQ(strip->currentIndex(), bar->IndexOf(frame));
            EXPECT_EQ(form->Stack->currentWidget(), frame);
        }
    }

    int TabX(TFrameBase* frame) const { return strip->tabRect(bar->IndexOf(frame)).center().x(); }
    QPoint TabCentre(TFrameBase* frame) const { return strip->tabRect(bar->IndexOf(frame)).center(); }

    std::unique_ptr<TestForm> form;
    TTabBarFrame* bar = nullptr;
    QTabBar* strip = nullptr;
    TWebViewSimpleFrame* A = nullptr;
    TWebViewSimpleFrame* B = nullptr;
    TWebViewSimpleFrame* C = nullptr;
    MessageCatcher boxes;
};

// ---------------------------------------------------------------- the registry

TEST_F(RegistryTest, NewFramesAreRegisteredAndShownInTheStack)
{
    ExpectActive(C);
    EXPECT_EQ(bar->Frames(), (QList<TFrameBase*>{A, B, C}));
    EXPECT_EQ(form->Stack->count(), 3);
    for (auto* f : {A, B, C}) {
        EXPECT_EQ(f->parentWidget(), form->Stack);
        EXPECT_TRUE(bar->FrameExists(f));
        EXPECT_EQ(f->PreviousFrame.data(), nullptr);
    }
    // The bar stays above the frames, never inside one.
    EXPECT_EQ(bar->parentWidget(), form->centralWidget());
    EXPECT_LE(bar->geometry().bottom(), form->Stack->geometry().top());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->Caption(A), "1");
    EXPECT_EQ(bar->AddFrame(A, "again"), 0);  // a frame keeps its one tab
    EXPECT_EQ(bar->TabCount(), 3);
    EXPECT_TRUE(boxes.messages.isEmpty());
    // The strip as a browser's: closable, movable, cut captions, arrows.
    EXPECT_TRUE(strip->tabsClosable());
    EXPECT_TRUE(strip->isMovable());
    EXPECT_EQ(strip->elideMode(), Qt::ElideRight);
    EXPECT_TRUE(strip->usesScrollButtons());
    EXPECT_FALSE(strip->expanding());
}

TEST_F(RegistryTest, BarIsShownOnlyWhenActivatedWithMoreThanOneTab)
{
    TestForm single;
    TWebViewSimpleFrame* only = single.AddFrame();
    EXPECT_TRUE(single.TabBar->isHidden());
    single.AddFrame();
    EXPECT_FALSE(single.TabBar->isHidden());
    // Closing one of two leaves the bar as it is until the next activation.
    single.TabBar->CloseFrame(only);
    EXPECT_EQ(single.TabBar->TabCount(), 1);
    EXPECT_FALSE(single.TabBar->isHidden());
    FlushDeletes();
}

TEST_F(RegistryTest, SwitchingRemembersWhereItCameFrom)
{
    B->DocumentTitle = "Seite B";
    form->FocusCalls = 0;
    form->Titles.clear();
    EXPECT_TRUE(bar->changeToFrame(B, false));
    ExpectActive(B);
    EXPECT_EQ(B->PreviousFrame.data(), C);
    EXPECT_EQ(form->Titles, (QList<QByteArray>{"Seite B"}));
    EXPECT_EQ(form->FocusCalls, 1);

    EXPECT_TRUE(bar->changeToFrame(A, true));
    ExpectActive(A);
    EXPECT_EQ(A->PreviousFrame.data(), nullptr);
}

TEST_F(RegistryTest, ActivatingTheActiveFrameChangesNothing)
{
    C->PreviousFrame = A;
    form->FocusCalls = 0;
    form->Titles.clear();
    EXPECT_TRUE(bar->changeToFrame(C, false));
    ExpectActive(C);
    EXPECT_EQ(C->PreviousFrame.data(), A);
    EXPECT_TRUE(form->Titles.isEmpty());
    EXPECT_EQ(form->FocusCalls, 0);
}

TEST_F(RegistryTest, ForeignFramesAreRefused)
{
    TestForm other;
    TWebViewSimpleFrame* foreign = other.AddFrame();
    auto* notABrowserFrame = new TFrameBase(form->centralWidget());

    for (TFrameBase* f : {static_cast<TFrameBase*>(foreign), notABrowserFrame}) {
        boxes.messages.clear();
        EXPECT_FALSE(bar->FrameExists(f));
        EXPECT_FALSE(bar->changeToFrame(f, false));
        EXPECT_EQ(boxes.messages, QStringList{"changeToFrame() NOT bFrameExists"});
        ExpectActive(C);
        EXPECT_EQ(C->PreviousFrame.data(), nullptr);

        boxes.messages.clear();
        EXPECT_TRUE(bar->CloseFrame(f));
        EXPECT_EQ(boxes.messages, QStringList{"NOT bFrameExists"});
        EXPECT_EQ(bar->TabCount(), 3);
        ExpectActive(C);
    }
    FlushDeletes();
    EXPECT_EQ(other.TabBar->TabCount(), 1);
    EXPECT_FALSE(bar->changeToFrame(nullptr, false));
    EXPECT_TRUE(bar->CloseFrame(nullptr));
}

TEST_F(RegistryTest, ClosingReturnsToThePredecessor)
{
    bar->changeToFrame(A, false);
    bar->changeToFrame(B, false);
    ASSERT_EQ(B->PreviousFrame.data(), A);

    QList<TFrameBase*> announced;
    QObject::connect(bar, &TTabBarFrame::FrameClosing, [&](TFrameBase* f) {
        // Announced while the frame still has its tab.
        EXPECT_GE(bar->IndexOf(f), 0);
        announced << f;
    });
    QPointer<TWebViewSimpleFrame> closed(B);
    EXPECT_TRUE(bar->CloseFrame(B));
    EXPECT_EQ(announced, QList<TFrameBase*>{B});
    ExpectActive(A);
    EXPECT_EQ(bar->Frames(), (QList<TFrameBase*>{A, C}));
    EXPECT_EQ(form->Stack->count(), 2);
    // Taken off the registry at once, freed once the event has returned.
    EXPECT_FALSE(bar->FrameExists(closed));
    EXPECT_TRUE(closed->isHidden());
    EXPECT_EQ(closed->PreviousFrame.data(), nullptr);
    FlushDeletes();
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(form->NewFrameCalls, 0);
}

TEST_F(RegistryTest, ClosingWithThePredecessorGoneTakesTheRightNeighbour)
{
    // Onto A without remembering C, then to B from A.
    bar->changeToFrame(A, true);
    bar->changeToFrame(B, false);
    ASSERT_EQ(B->PreviousFrame.data(), A);
    bar->CloseFrame(A);
    ExpectActive(B);
    bar->CloseFrame(B);
    ExpectActive(C);
    FlushDeletes();
    EXPECT_EQ(bar->Frames(), (QList<TFrameBase*>{C}));
}

TEST_F(RegistryTest, ClosingTheRightmostTakesTheLeftNeighbour)
{
    bar->CloseFrame(C);
    ExpectActive(B);
    bar->CloseFrame(B);
    ExpectActive(A);
    FlushDeletes();
    EXPECT_EQ(form->NewFrameCalls, 0);
}

TEST_F(RegistryTest, ClosingABackgroundTabActivatesItsPredecessor)
{
    bar->changeToFrame(A, true);
    bar->changeToFrame(B, false);
    bar->changeToFrame(C, true);
    ASSERT_EQ(B->PreviousFrame.data(), A);
    bar->CloseFrame(B);
    ExpectActive(A);
    EXPECT_EQ(A->PreviousFrame.data(), nullptr);
    FlushDeletes();
    EXPECT_EQ(bar->Frames(), (QList<TFrameBase*>{A, C}));
}

TEST_F(RegistryTest, ClosingAFrameThatIsClosingIsDoneAlready)
{
    bar->CloseFrame(C);
    boxes.messages.clear();
    EXPECT_TRUE(bar->CloseFrame(C));
    EXPECT_TRUE(boxes.messages.isEmpty());
    ExpectActive(B);
    EXPECT_EQ(bar->TabCount(), 2);
    FlushDeletes();
}

TEST_F(RegistryTest, ClosingTheLastFrameOpensANewOne)
{
    form->OpensFrames = true;
    bar->CloseFrame(A);
    bar->CloseFrame(B);
    QPointer<TWebViewSimpleFrame> last(C);
    EXPECT_TRUE(bar->CloseFrame(C));
    EXPECT_EQ(form->NewFrameCalls, 1);
    ASSERT_EQ(bar->TabCount(), 1);
    auto* replacement = qobject_cast<TWebViewSimpleFrame*>(bar->FrameAt(0));
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, C);
    ExpectActive(replacement);
    EXPECT_TRUE(bar->isHidden());
    FlushDeletes();
    EXPECT_TRUE(last.isNull());
}

TEST_F(RegistryTest, BaseWindowIsLeftWithoutFrameButKeepsItsBar)
{
    bar->CloseFrame(A);
    bar->CloseFrame(B);
    QPointer<TWebViewSimpleFrame> last(C);
    EXPECT_TRUE(bar->CloseFrame(C));
    EXPECT_EQ(form->NewFrameCalls, 1);
    EXPECT_EQ(bar->TabCount(), 0);
    EXPECT_EQ(bar->ActiveFrame.data(), nullptr);
    EXPECT_EQ(form->ActiveFrame.data(), nullptr);
    FlushDeletes();
    EXPECT_TRUE(last.isNull());
    EXPECT_EQ(bar->parentWidget(), form->centralWidget());
    EXPECT_EQ(form->Stack->count(), 0);
    EXPECT_TRUE(form->findChildren<TWebViewSimpleFrame*>().isEmpty());
}

TEST_F(RegistryTest, NeighbourSearch)
{
    EXPECT_EQ(bar->FindNeighbourFrame(A), B);
    EXPECT_EQ(bar->FindNeighbourFrame(B), C);
    EXPECT_EQ(bar->FindNeighbourFrame(C), B);
    // Without a tab of its own the whole strip is searched from the left.
    auto* unregistered = new TWebViewSimpleFrame(form->centralWidget());
    EXPECT_EQ(bar->FindNeighbourFrame(unregistered), A);
    EXPECT_EQ(bar->IndexOf(unregistered), -1);
    EXPECT_EQ(bar->IndexOf(nullptr), -1);
    EXPECT_EQ(bar->FrameAt(3), nullptr);
    EXPECT_EQ(bar->FrameAt(-1), nullptr);
    // The neighbours of the active tab, wrapping around.
    EXPECT_EQ(bar->NeighbourFrame(1), A);
    EXPECT_EQ(bar->NeighbourFrame(-1), B);
}

// ---------------------------------------------------------------- the strip

TEST_F(RegistryTest, ClickingATabActivatesItsFrame)
{
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, TabCentre(A));
    ExpectActive(A);
    EXPECT_EQ(A->PreviousFrame.data(), C);

    // The active tab does nothing.
    form->Titles.clear();
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, TabCentre(A));
    ExpectActive(A);
    EXPECT_EQ(A->PreviousFrame.data(), C);
    EXPECT_TRUE(form->Titles.isEmpty());

    // A bar left without an active frame (a new one was asked for and not
    // made) gets it back from a click on the tab that is still current.
    bar->DeactivateFrame();
    EXPECT_TRUE(A->isHidden());
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, TabCentre(A));
    ExpectActive(A);
    EXPECT_TRUE(boxes.messages.isEmpty());
}

// The strip's keys go from tab to tab; the focus stays on the strip.
TEST_F(RegistryTest, KeysOnTheStripSwitchTabsAndKeepTheFocus)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    strip->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::WaitFor([&] { return strip->hasFocus(); }, 2000));
    form->FocusCalls = 0;
    QTest::keyClick(strip, Qt::Key_Left);
    ExpectActive(B);
    EXPECT_EQ(B->PreviousFrame.data(), C);
    QTest::keyClick(strip, Qt::Key_Left);
    ExpectActive(A);
    EXPECT_EQ(form->FocusCalls, 0);
    EXPECT_TRUE(strip->hasFocus());
}

// Every way of closing a tab from the strip goes the way of CloseFrame.
TEST_F(RegistryTest, CloseButtonAndMiddleClickCloseTheirTab)
{
    QPointer<TWebViewSimpleFrame> closedA(A);
    QAbstractButton* close = CloseButtonOf(strip, bar->IndexOf(A));
    ASSERT_NE(close, nullptr);
    // Named as the menu names the command, not with Qt's English "Close Tab".
    for (int i = 0; i < strip->count(); ++i)
        EXPECT_EQ(CloseButtonOf(strip, i)->toolTip(), QStringLiteral("Tab schließen")) << i;
    close->click();
    // A remembers no predecessor: its right-hand neighbour takes over.
    ExpectActive(B);
    FlushDeletes();
    EXPECT_TRUE(closedA.isNull());
    EXPECT_EQ(bar->Frames(), (QList<TFrameBase*>{B, C}));

    // The middle button on a background tab closes that tab, not the active one.
    QPointer<TWebViewSimpleFrame> closedC(C);
    const QPoint onC = TabCentre(C);
    SendMouse(strip, QEvent::MouseButtonPress, Qt::MiddleButton, onC);
    EXPECT_EQ(bar->TabCount(), 2);  // on the release
    SendMouse(strip, QEvent::MouseButtonRelease, Qt::MiddleButton, onC);
    ExpectActive(B);
    FlushDeletes();
    EXPECT_TRUE(closedC.isNull());
    EXPECT_EQ(bar->Frames(), (QList<TFrameBase*>{B}));

    // Pressed on one tab and released on another, or beside the tabs: nothing.
    form->AddFrame();
    SendMouse(strip, QEvent::MouseButtonPress, Qt::MiddleButton, TabCentre(B));
    SendMouse(strip, QEvent::MouseButtonRelease, Qt::MiddleButton, strip->tabRect(1).center());
    const QPoint beside(strip->tabRect(1).right() + 40, strip->height() / 2);
    ASSERT_EQ(strip->tabAt(beside), -1);
    SendMouse(strip, QEvent::MouseButtonPress, Qt::MiddleButton, beside);
    SendMouse(strip, QEvent::MouseButtonRelease, Qt::MiddleButton, beside);
    EXPECT_EQ(bar->TabCount(), 2);

    // A tab that stands for no frame closes nothing.
    const int loose = strip->addTab(QStringLiteral("leer"));
    CloseButtonOf(strip, loose)->click();
    SendMouse(strip, QEvent::MouseButtonPress, Qt::MiddleButton, strip->tabRect(loose).center());
    SendMouse(strip, QEvent::MouseButtonRelease, Qt::MiddleButton, strip->tabRect(loose).center());
    EXPECT_EQ(strip->count(), 3);
    EXPECT_TRUE(boxes.messages.isEmpty());
}

// Tabs moved on the strip keep their frames: activation, neighbours and the
// successor of a closed tab follow the new order.
TEST_F(RegistryTest, MovedTabsKeepTheirFrames)
{
    struct MoveCase {
        int from, to;
        QList<TFrameBase*> order;
    };
    const QList<MoveCase> cases = {
        {0, 2, {B, C, A}},
        {2, 0, {A, B, C}},
        {1, 0, {B, A, C}},
        {2, 1, {B, C, A}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        strip->moveTab(c.from, c.to);
        EXPECT_EQ(bar->Frames(), c.order);
        ExpectActive(C);  // the active frame stays, whichever place its tab has
    }
    // Clicking the tab now at the front activates its frame: B.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->tabRect(0).center());
    ExpectActive(B);
    EXPECT_EQ(bar->NeighbourFrame(1), C);
    EXPECT_EQ(bar->NeighbourFrame(-1), A);
    // The strip's keys and wheel change its current tab: the frame follows.
    strip->setCurrentIndex(2);
    ExpectActive(A);
    // Closing the last tab (with no predecessor) goes to its left neighbour
    // in the new order.
    A->PreviousFrame = nullptr;
    bar->CloseFrame(A);
    ExpectActive(C);
    FlushDeletes();
}

// A tab dragged with the mouse along the strip is moved there, and its
// frame with it.
TEST_F(RegistryTest, DraggingATabReordersTheStrip)
{
    const QPoint start = TabCentre(A);
    SendMouse(strip, QEvent::MouseButtonPress, Qt::LeftButton, start);
    ExpectActive(A);  // a press selects
    const QPoint end(strip->tabRect(bar->IndexOf(C)).right() - 2, start.y());
    for (int x = start.x(); x <= end.x(); x += 8)
        SendMouse(strip, QEvent::MouseMove, Qt::LeftButton, QPoint(x, start.y()));
    SendMouse(strip, QEvent::MouseMove, Qt::LeftButton, end);
    SendMouse(strip, QEvent::MouseButtonRelease, Qt::LeftButton, end);
    EXPECT_EQ(bar->Frames(), (QList<TFrameBase*>{B, C, A}));
    ExpectActive(A);
    // Let the strip's slide animation end before the next click.
    ASSERT_TRUE(test::WaitFor([&] { return TabX(A) > TabX(C); }, 2000));
    test::Settle(400);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, TabCentre(B));
    ExpectActive(B);
    EXPECT_EQ(B->PreviousFrame.data(), A);
}

// Many tabs in a narrow window: the captions are cut, the strip scrolls
// with its arrows, the active tab is always in view.
TEST_F(RegistryTest, TabsThatDoNotFitScroll)
{
    form->resize(420, 300);
    QList<TWebViewSimpleFrame*> frames{A, B, C};
    for (int i = 0; i < 12; ++i)
        frames << form->AddFrame();
    for (int i = 0; i < frames.size(); ++i) {
        frames[i]->DocumentTitle = "Eine lange Seite Nummer " + QByteArray::number(i + 1);
        bar->UpdateTabCaption(frames[i]);
    }
    ASSERT_TRUE(test::WaitFor([&] { return form->width() == 420 && strip->width() <= 420; }, 2000));
    QApplication::processEvents();

    const QList<QToolButton*> arrows = ScrollButtons(strip);
    ASSERT_EQ(arrows.size(), 2);
    for (const QToolButton* arrow : arrows)
        EXPECT_TRUE(arrow->isVisible());
    ExpectActive(frames.last());
    EXPECT_TRUE(TabInView(strip, strip->count() - 1));
    EXPECT_FALSE(TabInView(strip, 0));
    // Cut to fit, with the whole title as tooltip.
    const int last = strip->count() - 1;
    EXPECT_LT(strip->tabRect(last).width(), strip->fontMetrics().horizontalAdvance(strip->tabText(last)));
    EXPECT_EQ(strip->tabToolTip(last), "Eine lange Seite Nummer 15");
    EXPECT_EQ(bar->Caption(frames.last()), "Eine lange Seite Nummer 1...");

    // Activating a tab out of view scrolls it in.
    bar->changeToFrame(frames.first(), false);
    EXPECT_TRUE(TabInView(strip, 0));
    EXPECT_FALSE(TabInView(strip, last));
    bar->changeToFrame(frames[7], false);
    EXPECT_TRUE(TabInView(strip, 7));

    // With room again the arrows go.
    form->resize(3000, 300);
    ASSERT_TRUE(test::WaitFor([&] { return strip->width() > 2500; }, 2000));
    QApplication::processEvents();
    for (const QToolButton* arrow : arrows)
        EXPECT_FALSE(arrow->isVisible());
    for (int i = 0; i < strip->count(); ++i)
        EXPECT_TRUE(TabInView(strip, i)) << i;
}

// ---------------------------------------------------------------- captions

struct CaptionCase {
    const char* name;
    QByteArray title;
    bool loading;
    QString caption;
    QString tooltip;
};

void PrintTo(const CaptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class TabCaptionTest : public RegistryTest, public ::testing::WithParamInterface<CaptionCase> {};

// The title trimmed and cut after 25 characters, a marker while the page
// loads; the tooltip has the whole title, markup shown as text.
TEST_P(TabCaptionTest, CaptionAndTooltip)
{
    const CaptionCase& c = GetParam();
    B->DocumentTitle = c.title;
    B->Loading = c.loading;
    // Through the window base, which knows only TTabBarFrame_Base.
    static_cast<TTabBarFrame_Base*>(bar)->UpdateTabCaption(B);
    EXPECT_EQ(bar->Caption(B), c.caption);
    EXPECT_EQ(strip->tabToolTip(bar->IndexOf(B)), c.tooltip);
    // The other tabs keep theirs.
    EXPECT_EQ(bar->Caption(A), "1");
    EXPECT_EQ(bar->Caption(C), "3");
}

INSTANTIATE_TEST_SUITE_P(Titles, TabCaptionTest, ::testing::Values(
    CaptionCase{"short", "Startseite", false, "Startseite", "Startseite"},
    CaptionCase{"thirty", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", false, "ABCDEFGHIJKLMNOPQRSTUVWXY...",
                "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"},
    CaptionCase{"exactly25", "ABCDEFGHIJKLMNOPQRSTUVWXY", false, "ABCDEFGHIJKLMNOPQRSTUVWXY",
                "ABCDEFGHIJKLMNOPQRSTUVWXY"},
    CaptionCase{"blanksAround", "   Mitte  ", false, "Mitte", "Mitte"},
    CaptionCase{"umlauts", "  Eine sehr lange Überschrift der Seite B  ", false, "Eine sehr lange Überschri...",
                "Eine sehr lange Überschrift der Seite B"},
    CaptionCase{"loading", "Seite", true, QString::fromUtf8("\xE2\x86\xBB Seite"), "Seite"},
    // A tab with neither title nor address shows nothing yet: it says so.
    CaptionCase{"loadingUntitled", "", true, QString::fromUtf8("\xE2\x86\xBB Neuer Tab"), "Neuer Tab"},
    CaptionCase{"empty", "", false, "Neuer Tab", "Neuer Tab"},
    CaptionCase{"ampersand", "Tom & Jerry", false, "Tom & Jerry", "Tom & Jerry"},
    CaptionCase{"markup", "<b>fett</b>", false, "<b>fett</b>",
                "<p style='white-space:pre'>&lt;b&gt;fett&lt;/b&gt;</p>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A title's "&" shows as it is and makes no keyboard shortcut of the strip.
TEST_F(RegistryTest, AmpersandInATitleIsNoShortcut)
{
    A->DocumentTitle = "Tom &Jerry";
    bar->UpdateTabCaption(A);
    EXPECT_EQ(strip->tabText(bar->IndexOf(A)), "Tom &&Jerry");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_J, Qt::AltModifier);
    ExpectActive(C);
    // Unknown frames and a frame without a tab get no caption.
    bar->UpdateTabCaption(nullptr);
    auto* unregistered = new TWebViewSimpleFrame(form->centralWidget());
    bar->UpdateTabCaption(unregistered);
    EXPECT_EQ(bar->Caption(unregistered), QString());
}

} // namespace
} // namespace lv
