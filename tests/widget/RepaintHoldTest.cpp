/*
 * Drives a repaint hold on a real, exposed window and counts a child label's paint events to tell
 * when painting is withheld and when it resumes. The fixture shows the window and waits until its
 * first paints are over, so that a test starts from a stable count. The tests then get the hold
 * from TRepaintHold::Of, change the label's text while it is active, and wait for the paint that
 * follows its release or its expiry.
 */
#include "ui/RepaintHold.h"

#include "support/WaitFor.h"
#include <gtest/gtest.h>

#include <QLabel>
#include <QPaintEvent>
#include <QTest>

namespace lv {
namespace {

using test::Settle;
using test::WaitFor;

// A label that counts its paints and remembers the text of the last one.
class TCountingLabel : public QLabel {
public:
    using QLabel::QLabel;
    int Paints = 0;
    QString PaintedText;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++Paints;
        PaintedText = text();
        QLabel::paintEvent(event);
    }
};

class RepaintHoldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window.resize(300, 120);
        Label = new TCountingLabel(QStringLiteral("vorher"), &Window);
        Label->setGeometry(10, 10, 200, 30);
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        ASSERT_TRUE(WaitFor([&] { return Label->Paints > 0; }, 2000));
        // A paint still queued after the first one would otherwise be counted against the hold
        // under test.
        Settle(50);
    }

    QWidget Window;
    // Owned by Window as its child, so no test deletes it.
    TCountingLabel* Label = nullptr;
};

TEST_F(RepaintHoldTest, ChangesDuringAHoldArePaintedTogetherWhenItEnds)
{
    TRepaintHold* hold = TRepaintHold::Of(Label);
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold, TRepaintHold::Of(&Window)); // one per window
    const int before = Label->Paints;
    // A minute outlasts the whole test, so the paint seen later comes from Release and not from
    // expiry.
    hold->Hold(60000);
    Label->setText(QStringLiteral("eins"));
    Settle(30);
    Label->setText(QStringLiteral("zwei"));
    Settle(100);
    EXPECT_EQ(Label->Paints, before);
    EXPECT_EQ(Label->text(), QStringLiteral("zwei")); // the change itself is not held

    hold->Release();
    ASSERT_TRUE(WaitFor([&] { return Label->Paints > before; }, 2000));
    // Leaves time for a second paint to arrive; only then does the exact count show that both
    // changes shared one.
    Settle(50);
    EXPECT_EQ(Label->Paints, before + 1);
    EXPECT_EQ(Label->PaintedText, QStringLiteral("zwei"));
    EXPECT_FALSE(hold->Holding());

    // Without a hold every change is painted as usual.
    Label->setText(QStringLiteral("drei"));
    ASSERT_TRUE(WaitFor([&] { return Label->PaintedText == QStringLiteral("drei"); }, 2000));
}

TEST_F(RepaintHoldTest, AHoldEndsByItselfAndAShorterOneDoesNotCutALongerOne)
{
    TRepaintHold* hold = TRepaintHold::Of(&Window);
    hold->Hold(400);
    // Were this call to replace the 400 ms hold, the hold would be over well before the check at
    // about 150 ms.
    hold->Hold(10);
    const int before = Label->Paints;
    Label->setText(QStringLiteral("später"));
    Settle(150);
    EXPECT_TRUE(hold->Holding());
    EXPECT_EQ(Label->Paints, before);
    ASSERT_TRUE(WaitFor([&] { return Label->PaintedText == QStringLiteral("später"); }, 3000));
    EXPECT_FALSE(hold->Holding());
}

TEST_F(RepaintHoldTest, AHiddenWindowIsNotHeldForALoad)
{
    QWidget hidden;
    auto* child = new QLabel(&hidden);
    TRepaintHold::HoldForLoadStart(child);
    EXPECT_FALSE(TRepaintHold::Of(&hidden)->Holding());
    TRepaintHold::HoldForLoadStart(Label);
    EXPECT_TRUE(TRepaintHold::Of(&Window)->Holding());
    TRepaintHold::HoldForLoadStart(nullptr); // nothing to hold
}

} // namespace
} // namespace lv
