/*
 * Covers three helpers for widgets: centring a control in its parent, giving it the focus where
 * that is possible, and finding the frame or form it belongs to. The centring cases run from a
 * table of sizes. The focus tests share a form that starts hidden and holds one edit on a plain
 * panel and another inside a frame, so the same calls can be tried with and without a frame in
 * between. Frames without a form and a dialog owned by the form mark the limits of the search for
 * a parent.
 */
#include "ui/FrameBase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace lv {
namespace {

// ------------------------------------------------------------ CenterInParent

struct CenterCase {
    const char* name;
    QSize parent, control;
    QPoint expected;
};

void PrintTo(const CenterCase& c, std::ostream* os)
{
    *os << c.name;
}

class CenterInParentTest : public ::testing::TestWithParam<CenterCase> {};

TEST_P(CenterInParentTest, MovesToTheMiddleKeepingTheSize)
{
    const auto& c = GetParam();
    QWidget parent;
    parent.resize(c.parent);
    auto* control = new QWidget(&parent);
    // Starts away from the expected places, so even the case that ends at 0, 0 needs a real move.
    control->setGeometry(QRect(QPoint(7, 9), c.control));
    CenterInParent(control);
    EXPECT_EQ(control->geometry(), QRect(c.expected, c.control));
}

// Half the difference of the sizes, without the fraction: (801 - 300) / 2 is 250, and (801 - 1000)
// / 2 is -99, where rounding down would give -100.
INSTANTIATE_TEST_SUITE_P(Sizes, CenterInParentTest, ::testing::Values(
    CenterCase{"Smaller", {801, 600}, {300, 100}, {250, 250}},
    CenterCase{"SameSize", {800, 600}, {800, 600}, {0, 0}},
    // Larger than the parent: negative, truncated toward zero.
    CenterCase{"Larger", {801, 600}, {1000, 701}, {-99, -50}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CenterInParentTest, NothingWithoutAParent)
{
    CenterInParent(nullptr);
    QWidget window;
    window.setGeometry(30, 40, 300, 100);
    // A window without a parent has nothing to be centred in and keeps its place.
    CenterInParent(&window);
    EXPECT_EQ(window.geometry(), QRect(30, 40, 300, 100));
}

// --------------------------------------------------------- focus and parents

class FocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The form owns all the other widgets through their parents, so the plain pointers stay
        // valid as long as it does. It is left hidden; tests that need it visible call show().
        form = std::make_unique<QWidget>();
        form->resize(400, 300);
        panel = new QWidget(form.get());
        edit = new QLineEdit(panel);
        frame = new TFrameBase(form.get());
        frameEdit = new QLineEdit(frame);
    }

    std::unique_ptr<QWidget> form;
    QWidget* panel = nullptr;
    QLineEdit* edit = nullptr;
    TFrameBase* frame = nullptr;
    QLineEdit* frameEdit = nullptr;
};

TEST_F(FocusTest, ControlOnAShownFormGetsTheFocus)
{
    form->show();
    EXPECT_TRUE(IsFocusable(edit));
    EXPECT_TRUE(FocusIfPossible(edit));
    // Asks the form for its focus widget, which Qt records even if the window is not the active
    // one, so the check does not depend on the desktop.
    EXPECT_EQ(form->focusWidget(), edit);
    EXPECT_TRUE(FocusIfPossible(frameEdit));
    EXPECT_EQ(form->focusWidget(), frameEdit);
    EXPECT_TRUE(FocusIfPossible(form.get()));
}

TEST_F(FocusTest, RefusedWhereTheWidgetSystemWouldRefuse)
{
    // Hidden form.
    EXPECT_FALSE(IsFocusable(edit));
    EXPECT_FALSE(FocusIfPossible(edit));
    EXPECT_FALSE(FocusIfPossible(form.get()));

    form->show();
    // Disabled panel.
    panel->setEnabled(false);
    // Each obstacle is undone before the next is set up, so a refusal has a single cause. Here and
    // with the hidden panel, the edit itself is untouched and its parent alone blocks it.
    EXPECT_FALSE(FocusIfPossible(edit));
    panel->setEnabled(true);
    // Hidden panel.
    panel->hide();
    EXPECT_FALSE(FocusIfPossible(edit));
    panel->show();
    // Disabled control itself.
    edit->setEnabled(false);
    EXPECT_FALSE(FocusIfPossible(edit));
    // None of the refused calls may have moved the focus as a side effect.
    EXPECT_NE(form->focusWidget(), edit);

    EXPECT_FALSE(FocusIfPossible(nullptr));
}

TEST_F(FocusTest, FrameOnNoFormIsNotFocusable)
{
    TFrameBase loose;
    auto* looseEdit = new QLineEdit(&loose);
    EXPECT_FALSE(IsFocusable(looseEdit));
    EXPECT_FALSE(FocusIfPossible(looseEdit));
    // Shown on its own it is still a frame, not a form.
    loose.show();
    // Being visible is not enough: a frame without a form around it refuses the focus for its
    // controls and for itself.
    EXPECT_FALSE(FocusIfPossible(looseEdit));
    EXPECT_FALSE(FocusIfPossible(&loose));
}

TEST_F(FocusTest, FindParentFrameOrForm)
{
    EXPECT_EQ(FindParentFrameOrForm(frameEdit), frame);
    // The search starts with the widget itself, so a frame or a form is its own answer.
    EXPECT_EQ(FindParentFrameOrForm(frame), frame);
    EXPECT_EQ(FindParentFrameOrForm(edit), form.get());
    EXPECT_EQ(FindParentFrameOrForm(form.get()), form.get());
    EXPECT_EQ(FindParentFrameOrForm(nullptr), nullptr);

    TFrameBase loose;
    auto* inner = new QWidget(&loose);
    // With no form above it, the frame is still found.
    EXPECT_EQ(FindParentFrameOrForm(inner), &loose);

    // A dialog is a form of its own, not part of the window that owns it.
    auto* dialog = new QFileDialog(form.get());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto* inDialog = new QWidget(dialog);
    EXPECT_EQ(FindParentFrameOrForm(inDialog), dialog);
}

} // namespace
} // namespace lv
