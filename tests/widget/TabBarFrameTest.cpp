#include "ui/TabBarFrame.h"

#include "browser/MessageBoxes.h"
#include "ui/WebViewSimpleFrame.h"
#include "core/TabLayout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>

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

// Frames and tabs are freed once the current event has returned.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint pos = QPoint(3, 3))
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

QList<QByteArray> Captions(const TTabBarFrame* bar)
{
    QList<QByteArray> result;
    for (const TTabButton* b : bar->Buttons)
        result << b->CaptionLabel->text().toUtf8();
    return result;
}

QList<int> Lefts(const TTabBarFrame* bar)
{
    QList<int> result;
    for (const TTabButton* b : bar->Buttons)
        result << b->x();
    return result;
}

// ---------------------------------------------------------------- the strip

// A bar on a host that sits on a window, so the tabs measure their captions.
class TabStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        top.resize(900, 200);
        host = new QWidget(&top);
        host->resize(900, 200);
        bar = new TTabBarFrame(host);
        bar->resize(800, bar->height());
        top.show();
    }

    TTabButton* Tab(int i) const { return bar->Buttons[i]; }

    void AddTabs(const QList<QByteArray>& captions)
    {
        for (const auto& c : captions)
            bar->AddTab(c);
    }

    QWidget top;
    QWidget* host = nullptr;
    TTabBarFrame* bar = nullptr;
};

TEST_F(TabStripTest, BarAndTabSizes)
{
    EXPECT_EQ(bar->height(), 36);
    EXPECT_EQ(bar->Spacing, 6);
    EXPECT_EQ(bar->TabCount(), 0);
    EXPECT_EQ(bar->LayoutTabs(), 6);
    TTabButton* tab = bar->AddTab("1");
    EXPECT_EQ(bar->TabCount(), 1);
    EXPECT_EQ(tab->parentWidget(), bar);
    EXPECT_EQ(tab->CaptionLabel->text(), "1");
    EXPECT_EQ(tab->geometry(), QRect(6, 4, 162, 28));
    EXPECT_EQ(tab->CloseButton->text(), QString(QChar(0x00D7)));
    EXPECT_EQ(tab->CloseButton->toolTip(), "close tab");
    EXPECT_EQ(tab->CloseButton->geometry(), QRect(162 - 20 - 6, 4, 20, 20));
}

TEST_F(TabStripTest, TabWithoutBarIs162Wide)
{
    TTabButton loose;
    EXPECT_EQ(loose.width(), 162);
    EXPECT_EQ(loose.height(), 28);
    // Without a bar on a parent the caption cannot be measured: 120 is assumed.
    loose.SetTabCaption(QByteArray(25, 'W'));
    EXPECT_EQ(loose.width(), 162);
}

TEST_F(TabStripTest, ThreeTabsAt6And174And342)
{
    AddTabs({"1", "2", "3"});
    EXPECT_EQ(Lefts(bar), (QList<int>{6, 174, 342}));
    EXPECT_EQ(bar->LayoutTabs(), 510);
    for (const TTabButton* b : bar->Buttons) {
        EXPECT_EQ(b->width(), 162);
        EXPECT_EQ(b->y(), 4);
        EXPECT_EQ(b->height(), 28);
    }
}

struct CaptionCase {
    const char* name;
    QByteArray title;
    QString caption;
    QString hint;
};

void PrintTo(const CaptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class TabCaptionTest : public TabStripTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(TabCaptionTest, CaptionIsTrimmedAndShortenedHintIsTheFullTitle)
{
    TTabButton* tab = bar->AddTab("1");
    tab->SetTabCaption(GetParam().title);
    EXPECT_EQ(tab->CaptionLabel->text(), GetParam().caption);
    EXPECT_EQ(tab->toolTip(), GetParam().hint);
}

INSTANTIATE_TEST_SUITE_P(Titles, TabCaptionTest, ::testing::Values(
    CaptionCase{"short", "Startseite", "Startseite", "Startseite"},
    CaptionCase{"thirty", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVWXY...",
                "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"},
    CaptionCase{"exactly25", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY",
                "ABCDEFGHIJKLMNOPQRSTUVWXY"},
    CaptionCase{"blanksAround", "   Mitte  ", "Mitte", "Mitte"},
    CaptionCase{"umlauts", "Übersicht über Änderungen der Größen", "Übersicht über Änderungen...",
                "Übersicht über Änderungen der Größen"},
    CaptionCase{"empty", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabStripTest, TitleMarkupIsShownAsText)
{
    TTabButton* tab = bar->AddTab("1");
    tab->SetTabCaption("<b>fett</b>");
    EXPECT_EQ(tab->CaptionLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(tab->CaptionLabel->text(), "<b>fett</b>");
    EXPECT_TRUE(tab->toolTip().contains("&lt;b&gt;fett&lt;/b&gt;"));
}

TEST_F(TabStripTest, LongCaptionWidensAndShorterOneDoesNotNarrow)
{
    AddTabs({"1", "2"});
    TTabButton* tab = Tab(0);
    tab->SetTabCaption(QByteArray(30, 'W'));
    const QString shown = tab->CaptionLabel->text();
    ASSERT_EQ(shown, QString(25, 'W') + "...");
    const int wide = bar->fontMetrics().horizontalAdvance(shown) + 20 + 22;
    ASSERT_GT(wide, 162);
    EXPECT_EQ(tab->width(), wide);
    EXPECT_EQ(tab->CloseButton->x(), wide - 20 - 6);
    // The tab behind moves along.
    EXPECT_EQ(Tab(1)->x(), 6 + wide + 6);

    tab->SetTabCaption("x");
    EXPECT_EQ(tab->CaptionLabel->text(), "x");
    EXPECT_EQ(tab->width(), wide);
    EXPECT_EQ(Tab(1)->x(), 6 + wide + 6);
}

// Tabs that do not fit first get narrower (the caption cut, the close button
// in place), down to a minimum; only then does the strip scroll. With room
// again they get their widths back.
TEST_F(TabStripTest, TabsShrinkBeforeTheStripScrolls)
{
    AddTabs({"1", "2", "3", "4"});
    for (const TTabButton* b : bar->Buttons)
        EXPECT_EQ(b->width(), 162);
    AddTabs({"5", "6"});
    EXPECT_FALSE(bar->ScrollLeftBtn->isVisible());
    // 800 pixels less seven gaps, in six.
    for (const TTabButton* b : bar->Buttons) {
        EXPECT_EQ(b->width(), (800 - 7 * 6) / 6);
        EXPECT_EQ(b->CloseButton->geometry().right(), b->width() - 7);
        EXPECT_LE(b->CaptionLabel->geometry().right(), b->CloseButton->x());
    }
    EXPECT_LE(Tab(5)->geometry().right(), bar->width());
    // A long title makes the tab want more, but it stays as narrow as the rest.
    Tab(0)->SetTabCaption(QByteArray(30, 'W'));
    EXPECT_EQ(Tab(0)->width(), Tab(1)->width());
    EXPECT_GT(Tab(0)->NaturalWidth(), 162);
    // Cut with "…"; the caption itself stays whole.
    EXPECT_TRUE(Tab(0)->CaptionLabel->text().endsWith(QChar(0x2026))) << Tab(0)->CaptionLabel->text().toStdString();
    EXPECT_EQ(Tab(0)->Caption(), QString(25, 'W') + "...");
    EXPECT_EQ(Tab(1)->CaptionLabel->text(), "2");
    EXPECT_LE(Tab(0)->CaptionLabel->geometry().right(), Tab(0)->CloseButton->x());

    AddTabs({"7", "8"});
    EXPECT_FALSE(bar->ScrollLeftBtn->isVisible());
    EXPECT_GE(Tab(7)->width(), TabMinimumWidth);
    AddTabs({"9"});
    EXPECT_TRUE(bar->ScrollLeftBtn->isVisible());
    for (const TTabButton* b : bar->Buttons)
        EXPECT_EQ(b->width(), TabMinimumWidth);
    // Still a few characters of the caption show.
    EXPECT_GE(Tab(0)->CaptionLabel->width(), bar->fontMetrics().horizontalAdvance(QStringLiteral("WWW")));
    EXPECT_TRUE(Tab(0)->CaptionLabel->text().startsWith(QStringLiteral("WW")));

    while (bar->TabCount() > 3)
        bar->RemoveTab(bar->Buttons.back());
    EXPECT_FALSE(bar->ScrollLeftBtn->isVisible());
    EXPECT_EQ(Tab(0)->width(), Tab(0)->NaturalWidth());
    EXPECT_GT(Tab(0)->width(), 162);
    EXPECT_EQ(Tab(1)->width(), 162);
    EXPECT_EQ(Tab(0)->CaptionLabel->text(), QString(25, 'W') + "...");
    EXPECT_EQ(Tab(0)->CaptionLabel->width(), Tab(0)->CaptionLabel->sizeHint().width());
}

TEST_F(TabStripTest, SameTitleTwiceDoesNotLayOutAgain)
{
    AddTabs({"1", "2"});
    Tab(0)->SetTabCaption("Seite");
    // A layout would put the second tab back at 174.
    Tab(1)->move(400, 4);
    Tab(0)->SetTabCaption("Seite");
    Tab(0)->SetTabCaption("  Seite ");
    EXPECT_EQ(Tab(1)->x(), 400);
    Tab(0)->SetTabCaption("Andere Seite");
    EXPECT_EQ(Tab(1)->x(), 174);
}

// --- dragging

class TabDragTest : public TabStripTest {
protected:
    void SetUp() override
    {
        TabStripTest::SetUp();
        AddTabs({"A", "B", "C"});
    }

    bool DragOver(TTabBarFrame* target, const TTabButton* dragged, int x)
    {
        std::unique_ptr<QMimeData> data(dragged->CreateDragData());
        return DragOver(target, data.get(), x);
    }
    static bool DragOver(TTabBarFrame* target, const QMimeData* data, int x)
    {
        QDragMoveEvent event(QPoint(x, 18), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        target->TabDragOver(&event);
        return event.isAccepted();
    }
    static bool Drop(TTabBarFrame* target, const TTabButton* dragged, int x)
    {
        std::unique_ptr<QMimeData> data(dragged->CreateDragData());
        QDropEvent event(QPointF(x, 18), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        target->TabDragDrop(&event);
        return event.isAccepted();
    }
};

TEST_F(TabDragTest, DragABehindCGivesBCA)
{
    // C's middle is at 342 + 81 = 423.
    EXPECT_TRUE(DragOver(bar, Tab(0), 430));
    EXPECT_TRUE(bar->DropMark->isVisibleTo(bar));
    EXPECT_EQ(bar->DropMark->geometry(), QRect(342 + 162 + 3, 4, 2, 28));

    EXPECT_TRUE(Drop(bar, Tab(0), 430));
    EXPECT_EQ(Captions(bar), (QList<QByteArray>{"B", "C", "A"}));
    EXPECT_EQ(Lefts(bar), (QList<int>{6, 174, 342}));
    EXPECT_FALSE(bar->DropMark->isVisibleTo(bar));
}

TEST_F(TabDragTest, DropsThatKeepTheOrder)
{
    // Left of B's middle (174 + 81 = 255), onto A's own place, and exactly on
    // B's middle (which counts as left of it).
    for (int x : {200, 10, 254}) {
        EXPECT_TRUE(Drop(bar, Tab(0), x)) << x;
        EXPECT_EQ(Captions(bar), (QList<QByteArray>{"A", "B", "C"})) << x;
    }
}

TEST_F(TabDragTest, DragCToTheFront)
{
    EXPECT_TRUE(DragOver(bar, Tab(2), 0));
    EXPECT_EQ(bar->DropMark->x(), 3);
    EXPECT_TRUE(Drop(bar, Tab(2), 0));
    EXPECT_EQ(Captions(bar), (QList<QByteArray>{"C", "A", "B"}));
}

TEST_F(TabDragTest, DragFromAnotherWindowsBarIsRefused)
{
    QWidget otherTop;
    auto* otherHost = new QWidget(&otherTop);
    auto* otherBar = new TTabBarFrame(otherHost);
    TTabButton* foreign = otherBar->AddTab("X");

    bar->ShowDropMark(1);
    EXPECT_FALSE(DragOver(bar, foreign, 430));
    EXPECT_FALSE(bar->DropMark->isVisibleTo(bar));
    EXPECT_FALSE(Drop(bar, foreign, 430));
    EXPECT_EQ(Captions(bar), (QList<QByteArray>{"A", "B", "C"}));
    EXPECT_EQ(Captions(otherBar), (QList<QByteArray>{"X"}));
}

TEST_F(TabDragTest, OtherDragDataIsRefused)
{
    QMimeData text;
    text.setText("A");
    EXPECT_FALSE(DragOver(bar, &text, 430));

    // A tab that has left the bar no longer counts as one of its tabs.
    std::unique_ptr<QMimeData> stale(Tab(0)->CreateDragData());
    bar->RemoveTab(Tab(0));
    EXPECT_FALSE(DragOver(bar, stale.get(), 430));
    FlushDeletes();
}

TEST_F(TabDragTest, DropMarkPositions)
{
    bar->ShowDropMark(0);
    EXPECT_EQ(bar->DropMark->geometry(), QRect(3, 4, 2, 28));
    bar->ShowDropMark(2);
    EXPECT_EQ(bar->DropMark->x(), 339);
    bar->ShowDropMark(4);
    EXPECT_FALSE(bar->DropMark->isVisibleTo(bar));
    bar->ShowDropMark(-1);
    EXPECT_FALSE(bar->DropMark->isVisibleTo(bar));
}

// --------------------------------------------------------- the registry

// A browser window that counts the hooks the registry calls. With
// OpensFrames it opens a frame on NewBrowserFrame the way the main window
// does: the shown frame is hidden and the bar's active frame cleared first,
// so the new frame remembers no predecessor.
class TestForm : public TWebViewForm {
public:
    TestForm()
    {
        setCentralWidget(new QWidget(this));
        resize(1000, 700);
        TabBar = new TTabBarFrame(this);
    }

    TWebViewSimpleFrame* AddFrame()
    {
        auto* frame = new TWebViewSimpleFrame(centralWidget());
        frame->hide();
        TTabButton* tab = TabBar->AddTab(QByteArray::number(TabBar->TabCount() + 1));
        tab->Frame = frame;
        frame->TabButton = tab;
        TabBar->changeToFrame(frame, false);
        return frame;
    }

    TWebViewSimpleFrame* AddFrameAsMainWindow()
    {
        if (TabBar->ActiveFrame)
            TabBar->ActiveFrame->hide();
        TabBar->ActiveFrame = nullptr;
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
    }
    void TearDown() override
    {
        form.reset();
        FlushDeletes();
    }

    // Exactly one frame shows, and the bar and the window agree on it.
    void ExpectActive(TWebViewSimpleFrame* frame)
    {
        EXPECT_EQ(bar->ActiveFrame.data(), frame);
        EXPECT_EQ(form->ActiveFrame.data(), frame);
        for (auto* f : form->findChildren<TWebViewSimpleFrame*>())
            EXPECT_EQ(!f->isHidden(), f == frame) << f->TabButton.data();
        if (frame) {
            EXPECT_EQ(frame->TabBar.data(), bar);
            TTabButton* tab = bar->FindTab(frame);
            ASSERT_NE(tab, nullptr);
            EXPECT_TRUE(tab->autoFillBackground());
            EXPECT_EQ(tab->backgroundRole(), QPalette::Highlight);
        }
    }

    // The frames of the tabs, left to right.
    QList<TFrameBase*> TabFrames() const
    {
        QList<TFrameBase*> result;
        for (const TTabButton* b : bar->Buttons)
            result << b->Frame.data();
        return result;
    }

    std::unique_ptr<TestForm> form;
    TTabBarFrame* bar = nullptr;
    TWebViewSimpleFrame* A = nullptr;
    TWebViewSimpleFrame* B = nullptr;
    TWebViewSimpleFrame* C = nullptr;
    MessageCatcher boxes;
};

TEST_F(RegistryTest, NewFramesAreRegisteredAndShown)
{
    ExpectActive(C);
    EXPECT_EQ(TabFrames(), (QList<TFrameBase*>{A, B, C}));
    for (auto* f : {A, B, C}) {
        EXPECT_EQ(f->TabButton->Frame.data(), f);
        EXPECT_TRUE(bar->FrameExists(f));
        EXPECT_EQ(f->PreviousFrame.data(), nullptr);
    }
    for (int i : {0, 1}) {
        EXPECT_FALSE(bar->Buttons[i]->autoFillBackground());
        EXPECT_EQ(bar->Buttons[i]->backgroundRole(), QPalette::Button);
    }
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(boxes.messages.isEmpty());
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

    QPointer<TWebViewSimpleFrame> closed(B);
    QPointer<TTabButton> tab(B->TabButton.data());
    EXPECT_TRUE(bar->CloseFrame(B));
    ExpectActive(A);
    EXPECT_EQ(TabFrames(), (QList<TFrameBase*>{A, C}));
    // Taken off the registry at once, freed once the event has returned.
    EXPECT_FALSE(bar->FrameExists(closed));
    EXPECT_TRUE(closed->isHidden());
    EXPECT_EQ(closed->TabButton.data(), nullptr);
    EXPECT_EQ(closed->PreviousFrame.data(), nullptr);
    FlushDeletes();
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(tab.isNull());
    EXPECT_EQ(Lefts(bar), (QList<int>{6, 174}));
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
    EXPECT_EQ(TabFrames(), (QList<TFrameBase*>{C}));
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
    EXPECT_EQ(TabFrames(), (QList<TFrameBase*>{A, C}));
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
    auto* replacement = qobject_cast<TWebViewSimpleFrame*>(bar->Buttons[0]->Frame.data());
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
    // The bar sits in the frame that closes.
    bar->setParent(C);
    QPointer<TTabBarFrame> keptBar(bar);
    QPointer<TWebViewSimpleFrame> last(C);
    EXPECT_TRUE(bar->CloseFrame(C));
    EXPECT_EQ(form->NewFrameCalls, 1);
    EXPECT_EQ(bar->TabCount(), 0);
    EXPECT_EQ(bar->ActiveFrame.data(), nullptr);
    EXPECT_EQ(form->ActiveFrame.data(), nullptr);
    FlushDeletes();
    EXPECT_TRUE(last.isNull());
    ASSERT_FALSE(keptBar.isNull());
    EXPECT_EQ(bar->parentWidget(), form.get());
    EXPECT_TRUE(form->findChildren<TWebViewSimpleFrame*>().isEmpty());
}

TEST_F(RegistryTest, TabCloseButtonClosesItsFrame)
{
    QPointer<TWebViewSimpleFrame> closed(A);
    A->TabButton->CloseButton->click();
    // A remembers no predecessor: its right-hand neighbour takes over.
    ExpectActive(B);
    FlushDeletes();
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(TabFrames(), (QList<TFrameBase*>{B, C}));

    // A tab that stands for no frame closes nothing.
    TTabButton* loose = bar->AddTab("leer");
    loose->CloseButton->click();
    EXPECT_EQ(bar->TabCount(), 3);
}

TEST_F(RegistryTest, ClickingATabActivatesItsFrame)
{
    TTabButton* tabA = A->TabButton;
    SendMouse(tabA, QEvent::MouseButtonPress);
    ExpectActive(C);  // a tab switches on the release
    SendMouse(tabA, QEvent::MouseButtonRelease);
    ExpectActive(A);
    EXPECT_EQ(A->PreviousFrame.data(), C);

    // A press on the caption switches at once.
    SendMouse(B->TabButton->CaptionLabel, QEvent::MouseButtonPress, QPoint(1, 1));
    ExpectActive(B);
    EXPECT_EQ(B->PreviousFrame.data(), A);
    SendMouse(B->TabButton->CaptionLabel, QEvent::MouseButtonRelease, QPoint(1, 1));

    // The active tab's caption does nothing.
    form->Titles.clear();
    SendMouse(B->TabButton->CaptionLabel, QEvent::MouseButtonPress, QPoint(1, 1));
    ExpectActive(B);
    EXPECT_EQ(B->PreviousFrame.data(), A);
    EXPECT_TRUE(form->Titles.isEmpty());
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_F(RegistryTest, TabOffTheBarSaysSo)
{
    TTabButton loose;
    loose.Frame = A;
    loose.Click();
    EXPECT_EQ(boxes.messages, QStringList{"not TTabBarFrame"});
    ExpectActive(C);
}

TEST_F(RegistryTest, UpdateTabCaptionShowsTheFramesTitle)
{
    B->DocumentTitle = "  Eine sehr lange Überschrift der Seite B  ";
    bar->UpdateTabCaption(B);
    EXPECT_EQ(B->TabButton->CaptionLabel->text(), "Eine sehr lange Überschri...");
    EXPECT_EQ(B->TabButton->toolTip(), "Eine sehr lange Überschrift der Seite B");
    // Through the window base, which knows only TTabBarFrame_Base.
    TTabBarFrame_Base* base = bar;
    C->DocumentTitle = "C";
    base->UpdateTabCaption(C);
    EXPECT_EQ(C->TabButton->CaptionLabel->text(), "C");
    base->UpdateTabCaption(nullptr);
}

TEST_F(RegistryTest, NeighbourSearch)
{
    EXPECT_EQ(bar->FindNeighbourFrame(A), B);
    EXPECT_EQ(bar->FindNeighbourFrame(B), C);
    EXPECT_EQ(bar->FindNeighbourFrame(C), B);
    // Without a tab of its own the whole strip is searched from the left.
    auto* unregistered = new TWebViewSimpleFrame(form->centralWidget());
    EXPECT_EQ(bar->FindNeighbourFrame(unregistered), A);
    EXPECT_EQ(bar->FindTab(unregistered), nullptr);
    EXPECT_EQ(bar->FindTab(nullptr), nullptr);
    EXPECT_EQ(bar->MarkActiveTab(nullptr), nullptr);
}

} // namespace
} // namespace lv
