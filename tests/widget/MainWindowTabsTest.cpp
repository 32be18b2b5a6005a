// The main window's tabs on the fake engine: the bar above the stack of
// frames, picking a tab by its number, reordered tabs, and reopening closed
// tabs.
#include "app/MainWindow.h"
#include "browser/MessageBoxes.h"
#include "ui/TabBarFrame.h"
#include "ui/WebViewFrame.h"

#include "fake/FakeEngine.h"
#include "support/WaitFor.h"
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace lv {
namespace {

using fake::TFakePage;
using fake::TFakeWVBrowser;

bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    return test::WaitFor(done, ms);
}

class TTabsTestForm : public TMainWindow {
public:
    void Beep() override { ++Beeps; }
    int Beeps = 0;
};

class MainWindowTabsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Temp.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(Temp.filePath(QStringLiteral("appdata"))));
        const QString helper = Temp.filePath(QStringLiteral("QtWebEngineProcess"));
        QFile file(helper);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        Scope.Engine().HelperPath = helper;
        SetMessageBoxHook([this](const QString& text) { Boxes << text; });
        Form = std::make_unique<TTabsTestForm>();
        Form->ProgramFolderPath = Temp.filePath(QStringLiteral("program")) + QLatin1Char('/');
        // Start-up would open a page of its own.
        Form->StartUpDone = true;
        Form->show();
    }

    void TearDown() override
    {
        Form.reset();
        SetMessageBoxHook({});
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
    }

    TWebViewFrame* Frame() const { return qobject_cast<TWebViewFrame*>(Form->ActiveBrowserFrame()); }
    TTabBarFrame* Bar() const { return Form->TabBar; }
    int TabCount() const { return Form->TabBar ? Form->TabBar->TabCount() : 0; }
    static QString Host(const TFrameBase* frame)
    {
        const auto* f = qobject_cast<const TWebViewSimpleFrame*>(frame);
        return f ? QUrl(QString::fromUtf8(f->Address)).host() : QString();
    }
    // The pages of the tabs, left to right, by host.
    QStringList Hosts() const
    {
        QStringList hosts;
        for (TFrameBase* frame : Bar()->Frames())
            hosts << Host(frame);
        return hosts;
    }
    QString ActiveHost() const { return Host(Frame()); }

    // The active tab shows https://<host>/.
    void OpenPage(const QString& host)
    {
        const QString uri = QStringLiteral("https://%1/").arg(host);
        Scope.Engine().AddPage(uri, TFakePage{200, host, QStringLiteral("Text"), {}});
        ASSERT_TRUE(Form->EnsureBrowser());
        ASSERT_TRUE(Frame()->Navigate(uri.toUtf8()));
        ASSERT_TRUE(WaitFor([&] { return Frame()->Address == uri.toUtf8() && !Frame()->Loading; }));
    }

    // One tab for each host, the last one active.
    void OpenTabs(const QStringList& hosts)
    {
        for (int i = 0; i < hosts.size(); ++i) {
            if (i > 0)
                Form->NewTabMenuClick();
            OpenPage(hosts[i]);
        }
        ASSERT_EQ(TabCount(), hosts.size());
    }

    void MiddleClick(int index)
    {
        QTabBar* strip = Bar()->Strip();
        const QPoint pos = strip->tabRect(index).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(pos), QPointF(strip->mapToGlobal(pos)), Qt::MiddleButton,
                              type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(strip, &event);
        }
    }

    fake::TFakeEngineScope Scope;
    QTemporaryDir Temp;
    QStringList Boxes;
    std::unique_ptr<TTabsTestForm> Form;
};

TEST_F(MainWindowTabsTest, TheBarStandsAboveTheStackOfFrames)
{
    OpenTabs({QStringLiteral("a.test")});
    TWebViewFrame* first = Frame();
    EXPECT_TRUE(Bar()->isHidden());  // one tab: no bar
    EXPECT_EQ(first->parentWidget(), Form->FrameStack);
    EXPECT_EQ(Form->FrameStack->currentWidget(), first);

    Form->NewTabMenuClick();
    TWebViewFrame* second = Frame();
    ASSERT_NE(second, first);
    EXPECT_FALSE(Bar()->isHidden());
    EXPECT_EQ(Bar()->parentWidget(), Form->ClientArea);
    EXPECT_EQ(second->parentWidget(), Form->FrameStack);
    EXPECT_EQ(Form->FrameStack->currentWidget(), second);
    EXPECT_TRUE(first->isHidden());
    for (TWebViewFrame* f : {first, second})
        EXPECT_FALSE(f->isAncestorOf(Bar()));
    ASSERT_TRUE(WaitFor([&] { return Bar()->isVisible() && Bar()->height() > 0; }));
    EXPECT_LE(Bar()->geometry().bottom(), Form->FrameStack->geometry().top());
    // The frame keeps its toolbar on top; the bar is not between them.
    EXPECT_EQ(second->TopPanel->y(), 0);

    // A click on the other tab shows its frame in the stack.
    QTabBar* strip = Bar()->Strip();
    strip->setCurrentIndex(0);
    EXPECT_EQ(Frame(), first);
    EXPECT_EQ(Form->FrameStack->currentWidget(), first);
    EXPECT_TRUE(second->isHidden());
}

// Tab 1 to 8 by number, 9 the last; other numbers and tabs that do not
// exist change nothing.
TEST_F(MainWindowTabsTest, SelectTabByNumber)
{
    // Before there are tabs nothing happens at all.
    Form->SelectTab(1);
    Form->SelectTab(9);
    EXPECT_EQ(Form->TabBar, nullptr);

    OpenTabs({QStringLiteral("a.test"), QStringLiteral("b.test"), QStringLiteral("c.test"),
              QStringLiteral("d.test")});
    const struct {
        int Number;
        const char* Active;  // from b.test
    } cases[] = {
        {1, "a.test"}, {3, "c.test"}, {4, "d.test"}, {9, "d.test"},
        {2, "b.test"}, {5, "b.test"}, {8, "b.test"}, {0, "b.test"}, {-1, "b.test"}, {10, "b.test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Number);
        Form->SelectTab(2);
        ASSERT_EQ(ActiveHost(), QStringLiteral("b.test"));
        Form->SelectTab(c.Number);
        EXPECT_EQ(ActiveHost(), QString::fromLatin1(c.Active));
        EXPECT_EQ(Bar()->Strip()->currentIndex(), Bar()->IndexOf(Frame()));
        EXPECT_EQ(Form->FrameStack->currentWidget(), Frame());
    }
    // With one tab, 1 and 9 are both that tab.
    while (TabCount() > 1)
        Form->CloseBrowserFrame();
    const TFrameBase* only = Frame();
    Form->SelectTab(9);
    Form->SelectTab(1);
    Form->SelectTab(2);
    EXPECT_EQ(Frame(), only);
}

// Tabs moved on the strip take their pages along: numbers, neighbours and
// the shown frame follow the new order.
TEST_F(MainWindowTabsTest, MovedTabsKeepTheirPages)
{
    OpenTabs({QStringLiteral("a.test"), QStringLiteral("b.test"), QStringLiteral("c.test")});
    Bar()->Strip()->moveTab(0, 2);
    EXPECT_EQ(Hosts(), (QStringList{QStringLiteral("b.test"), QStringLiteral("c.test"), QStringLiteral("a.test")}));
    EXPECT_EQ(ActiveHost(), QStringLiteral("c.test"));
    Form->SelectTab(1);
    EXPECT_EQ(ActiveHost(), QStringLiteral("b.test"));
    Form->SelectTab(9);
    EXPECT_EQ(ActiveHost(), QStringLiteral("a.test"));
    EXPECT_EQ(Form->FrameStack->currentWidget(), Frame());
    Form->SwitchTab(1);  // wraps around to the first
    EXPECT_EQ(ActiveHost(), QStringLiteral("b.test"));
    Form->SwitchTab(-1);
    EXPECT_EQ(ActiveHost(), QStringLiteral("a.test"));
}

// Closed tabs come back newest first, in new tabs, however they were
// closed; with none left nothing happens.
TEST_F(MainWindowTabsTest, ReopenClosedTabsNewestFirst)
{
    Form->ReopenClosedTab();  // nothing closed yet, no window content either
    EXPECT_EQ(Form->TabBar, nullptr);

    OpenTabs({QStringLiteral("a.test"), QStringLiteral("b.test"), QStringLiteral("c.test"),
              QStringLiteral("d.test")});
    // b with the middle button, c with its close button, d from the menu.
    MiddleClick(1);
    EXPECT_EQ(Hosts(), (QStringList{QStringLiteral("a.test"), QStringLiteral("c.test"), QStringLiteral("d.test")}));
    QTabBar* strip = Bar()->Strip();
    auto* close = qobject_cast<QAbstractButton*>(strip->tabButton(1, QTabBar::RightSide));
    if (!close)
        close = qobject_cast<QAbstractButton*>(strip->tabButton(1, QTabBar::LeftSide));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_EQ(Hosts(), (QStringList{QStringLiteral("a.test"), QStringLiteral("d.test")}));
    Form->RemoveBrowserMenuClick();
    ASSERT_EQ(Hosts(), (QStringList{QStringLiteral("a.test")}));

    for (const char* host : {"d.test", "c.test", "b.test"}) {
        SCOPED_TRACE(host);
        const int tabs = TabCount();
        Form->ReopenClosedTab();
        ASSERT_EQ(TabCount(), tabs + 1);
        ASSERT_TRUE(WaitFor([&] { return ActiveHost() == QString::fromLatin1(host); }));
        EXPECT_EQ(Bar()->IndexOf(Frame()), tabs);  // a new tab at the end
        EXPECT_EQ(Frame()->Address, "https://" + QByteArray(host) + "/");
    }
    EXPECT_TRUE(Form->ClosedTabAddresses.isEmpty());
    Form->ReopenClosedTab();
    EXPECT_EQ(TabCount(), 4);
    EXPECT_EQ(ActiveHost(), QStringLiteral("b.test"));
}

// The last tab closed is replaced by an empty one; it can be reopened all
// the same. Tabs without an address of their own are not remembered, and
// only the newest ClosedTabMemory tabs are.
TEST_F(MainWindowTabsTest, WhatIsRemembered)
{
    OpenTabs({QStringLiteral("a.test")});
    Form->CloseBrowserFrame();
    ASSERT_EQ(TabCount(), 1);
    EXPECT_TRUE(Frame()->Address.isEmpty());
    EXPECT_EQ(Form->ClosedTabAddresses, QList<QByteArray>{"https://a.test/"});

    // An empty tab and a page given as HTML leave nothing to reopen; the log
    // has an address of its own and opens again as it is then.
    Form->NewTabMenuClick();
    Form->CloseBrowserFrame();
    Form->NewTabMenuClick();
    ASSERT_TRUE(Frame()->Browser() && Frame()->Browser()->NavigateToString(QStringLiteral("<p>x</p>")));
    ASSERT_TRUE(WaitFor([&] { return Frame()->Address == "about:blank"; }));
    Form->CloseBrowserFrame();
    EXPECT_EQ(Form->ClosedTabAddresses, QList<QByteArray>{"https://a.test/"});
    Form->ShowLogMenuClick();
    ASSERT_TRUE(WaitFor([&] { return Frame()->Address == "lanternview:log"; }));
    Form->CloseBrowserFrame();
    EXPECT_EQ(Form->ClosedTabAddresses, (QList<QByteArray>{"https://a.test/", "lanternview:log"}));

    QList<QByteArray> expected;
    for (int i = 0; i < ClosedTabMemory + 2; ++i) {
        Form->NewTabMenuClick();
        OpenPage(QStringLiteral("t%1.test").arg(i));
        Form->CloseBrowserFrame();
        expected << "https://t" + QByteArray::number(i) + ".test/";
    }
    expected = expected.mid(expected.size() - ClosedTabMemory);
    EXPECT_EQ(Form->ClosedTabAddresses, expected);
    EXPECT_EQ(TabCount(), 1);
}

} // namespace
} // namespace lv
