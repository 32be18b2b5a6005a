/*
 * Checks the window helpers against real Qt widgets: centring, focus, lookup of the enclosing
 * frame or form, starting programs, the PDF save dialog and Qt's own translations. Widget tests
 * build a small parent tree and read the result back from Qt. Program tests run a generated shell
 * script and compare the file it leaves behind. The PDF dialog is one object shared between calls,
 * so what a call proposes depends on the calls before it, and the fixture frees it after each
 * test. Translators likewise reach the whole application, so the last test deletes them before it
 * checks for English texts.
 */
#include "ui/WindowHelpers.h"
#include "core/Localization.h"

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

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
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
    // Starts away from the origin, so that the SameSize case, which expects (0, 0), passes only if
    // the control was really moved.
    control->setGeometry(QRect(QPoint(7, 9), c.control));
    CenterInParent(control);
    EXPECT_EQ(control->geometry(), QRect(c.expected, c.control));
}

// The expected point is half the difference on each axis: (801 - 300) / 2 = 250 and (600 - 100) /
// 2 = 250. For Larger, -199 / 2 gives -99 and -101 / 2 gives -50; rounding down would give -100
// and -51. Case names become part of the test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Sizes, CenterInParentTest, ::testing::Values(
    CenterCase{"Smaller", {801, 600}, {300, 100}, {250, 250}},
    CenterCase{"SameSize", {800, 600}, {800, 600}, {0, 0}},
    // Larger than the parent: negative, truncated toward zero.
    CenterCase{"Larger", {801, 600}, {1000, 701}, {-99, -50}}),
    [](const auto& info) { return std::string(info.param.name); });

// Null has to be accepted, and a window without a parent must stay where it is instead of being
// centred on something else.
TEST(CenterInParentTest, NothingWithoutAParent)
{
    CenterInParent(nullptr);
    QWidget window;
    window.setGeometry(30, 40, 300, 100);
    CenterInParent(&window);
    EXPECT_EQ(window.geometry(), QRect(30, 40, 300, 100));
}

// --------------------------------------------------------- focus and parents

class FocusTest : public ::testing::Test {
protected:
    // The form owns all the other widgets through their Qt parents, so the raw pointers live
    // exactly as long as it does. It is left hidden; a test that needs it visible calls show(),
    // which also shows the children created here.
    void SetUp() override
    {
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
    // focusWidget() remembers the child that last asked for the focus even while the window is not
    // active, so the check does not depend on the desktop activating the form.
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
    EXPECT_FALSE(FocusIfPossible(edit));
    // Each obstacle is removed before the next is set up, so every refusal has a single cause.
    panel->setEnabled(true);
    // Hidden panel.
    panel->hide();
    EXPECT_FALSE(FocusIfPossible(edit));
    panel->show();
    // Disabled control itself.
    edit->setEnabled(false);
    EXPECT_FALSE(FocusIfPossible(edit));
    // A refused call must also leave no trace: the edit may not have become the form's focus
    // widget.
    EXPECT_NE(form->focusWidget(), edit);

    EXPECT_FALSE(FocusIfPossible(nullptr));
}

TEST_F(FocusTest, FrameOnNoFormIsNotFocusable)
{
    TFrameBase loose;
    // The frame is the parent and deletes the edit when it goes out of scope.
    auto* looseEdit = new QLineEdit(&loose);
    EXPECT_FALSE(IsFocusable(looseEdit));
    EXPECT_FALSE(FocusIfPossible(looseEdit));
    // Shown on its own it is still a frame, not a form.
    loose.show();
    EXPECT_FALSE(FocusIfPossible(looseEdit));
    EXPECT_FALSE(FocusIfPossible(&loose));
}

// The search begins with the widget itself, so a frame or a form finds itself. The nearest match
// wins: frameEdit lies in both the frame and the form and yields the frame, while the plain panel
// around edit is passed over.
TEST_F(FocusTest, FindParentFrameOrForm)
{
    EXPECT_EQ(FindParentFrameOrForm(frameEdit), frame);
    EXPECT_EQ(FindParentFrameOrForm(frame), frame);
    EXPECT_EQ(FindParentFrameOrForm(edit), form.get());
    EXPECT_EQ(FindParentFrameOrForm(form.get()), form.get());
    EXPECT_EQ(FindParentFrameOrForm(nullptr), nullptr);

    TFrameBase loose;
    auto* inner = new QWidget(&loose);
    EXPECT_EQ(FindParentFrameOrForm(inner), &loose);

    // A dialog is a form of its own, not part of the window that owns it.
    auto* dialog = new QFileDialog(form.get());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto* inDialog = new QWidget(dialog);
    EXPECT_EQ(FindParentFrameOrForm(inDialog), dialog);
}

// ---------------------------------------------------------------- RunProgram

class RunProgramTest : public ::testing::Test {
protected:
    // The blanks in both the folder and the script name show whether the path reaches the system
    // as one piece. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        folder = tmp.path() + "/folder with blanks";
        ASSERT_TRUE(QDir().mkpath(folder));
        script = folder + "/my script.sh";
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes its working folder and arguments, one a line; the rename makes
        // the file appear complete.
        f.write("#!/bin/sh\n"
                "{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > out.tmp\n"
                "mv out.tmp out.txt\n");
        // Closing writes out the buffered text, so the shell finds the whole script.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Polls every 20 ms until the file exists or the time is up, and returns an empty string if it
    // cannot be opened. With the default of 0 it looks just once, which suffices after a run that
    // was waited for.
    QString Output(int waitMs = 0) const
    {
        QFile f(folder + "/out.txt");
        QDeadlineTimer deadline(waitMs);
        while (!f.exists() && !deadline.hasExpired())
            QThread::msleep(20);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

    QTemporaryDir tmp;
    QString folder;
    QString script;
};

TEST_F(RunProgramTest, PathWithBlanksWaited)
{
    // The quotes hold "zwei drei" together, so the script sees two arguments and not three.
    EXPECT_TRUE(RunProgram(script, "eins \"zwei drei\"", 5, true));
    // The first line shows that the program runs in its own folder. The expected path has its
    // symbolic links resolved.
    EXPECT_EQ(Output(), QDir(folder).canonicalPath() + "\neins\nzwei drei\n");
}

TEST_F(RunProgramTest, DetachedWithoutParameters)
{
    EXPECT_TRUE(RunProgram(script, "", 5, false));
    // Nothing waited for the script, so the file may come later; the 10 seconds are an upper limit
    // that ends as soon as it appears.
    EXPECT_EQ(Output(10000), QDir(folder).canonicalPath() + "\n");
}

TEST_F(RunProgramTest, WhatCannotStartGivesFalse)
{
    // A missing file, an empty name and a folder must fail in both modes; the streamed flag tells
    // which mode broke.
    for (const bool wait : {false, true}) {
        EXPECT_FALSE(RunProgram(folder + "/missing program", "", 5, wait)) << wait;
        EXPECT_FALSE(RunProgram("", "eins", 5, wait)) << wait;
        EXPECT_FALSE(RunProgram(folder, "", 5, wait)) << wait;
    }
    // Without the execute permission the script exists but cannot be started, and the absent
    // output file confirms that it did not run.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(RunProgram(script, "", 5, false));
    EXPECT_FALSE(QFile::exists(folder + "/out.txt"));
}

// ----------------------------------------------------------- PDF save dialog

class PdfSaveDialogTest : public ::testing::Test {
protected:
    // Frees the shared dialog, so that the first call in the next test counts as a first call
    // again.
    void TearDown() override { FreePdfSaveDialog(); }

    // The name the dialog proposes in its file-name field.
    static QString Proposed(QFileDialog* dialog)
    {
        // This is the object name of the input field inside Qt's own dialog. Its text is read
        // directly because selectedFiles() would add the default suffix and hide whether the
        // extension was dropped.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        return edit ? edit->text() : QStringLiteral("<no field>");
    }
};

TEST_F(PdfSaveDialogTest, FirstCallPreparesTheDialog)
{
    QFileDialog* dialog = GetPdfSaveDialog("");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parent(), nullptr);
    EXPECT_EQ(dialog->windowTitle(), "PDF speichern");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->nameFilters(), QStringList{"PDF (*.pdf)"});
    EXPECT_EQ(dialog->defaultSuffix(), "pdf");
    EXPECT_EQ(Proposed(dialog), "Dokument");
    // A later call hands back the same object.
    EXPECT_EQ(GetPdfSaveDialog("x.pdf"), dialog);
}

struct PdfNameCase {
    const char* name;
    std::vector<QByteArray> calls;  // suggested names, first call first
    const char* proposed;           // after the last call
};

void PrintTo(const PdfNameCase& c, std::ostream* os)
{
    *os << c.name;
}

// The base fixture already derives from Test, so only the parameter interface is added; the
// inherited TearDown runs after every case.
class PdfNameTest : public PdfSaveDialogTest,
                    public ::testing::WithParamInterface<PdfNameCase> {};

TEST_P(PdfNameTest, ProposedName)
{
    // Stays null until the first call, so each case needs at least one name.
    QFileDialog* dialog = nullptr;
    for (const auto& name : GetParam().calls)
        dialog = GetPdfSaveDialog(name);
    EXPECT_EQ(Proposed(dialog), GetParam().proposed);
}

// A first call takes the file name as it is, without its folder. Later calls cut a .pdf ending in
// either case, leave the field alone for another extension, and for an empty name cut the ending
// from the shown name. In ThirdPngKeepsShownName the field goes from "Bericht.pdf" to "Bericht"
// and stays there.
INSTANTIATE_TEST_SUITE_P(Calls, PdfNameTest, ::testing::Values(
    PdfNameCase{"FirstKeepsExtension", {"Bericht.pdf"}, "Bericht.pdf"},
    PdfNameCase{"FirstDropsTheFolder", {"/home/anna/Berichte/Bericht.pdf"}, "Bericht.pdf"},
    PdfNameCase{"FirstOtherExtension", {"Bild.png"}, "Bild.png"},
    PdfNameCase{"SecondDropsPdf", {"Bericht.pdf", "Bericht.pdf"}, "Bericht"},
    PdfNameCase{"SecondUpperCase", {"", "SCAN.PDF"}, "SCAN"},
    PdfNameCase{"SecondWithFolder", {"", "/tmp/a b/Report_ 2024_05.pdf"}, "Report_ 2024_05"},
    PdfNameCase{"SecondPngLeavesName", {"Bericht.pdf", "Bild.png"}, "Bericht.pdf"},
    PdfNameCase{"SecondEmptyKeepsShownName", {"Bericht.pdf", ""}, "Bericht"},
    PdfNameCase{"SecondEmptyAfterDokument", {"", ""}, "Dokument"},
    // The shown name stays as shown, without the suffix the dialog would add.
    PdfNameCase{"ThirdPngKeepsShownName", {"Bericht.pdf", "", "Bild.png"}, "Bericht"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfSaveDialogTest, LaterEmptyCallKeepsTheChosenNameWithoutPdf)
{
    QTemporaryDir tmp;
    QFileDialog* dialog = GetPdfSaveDialog("Bericht.pdf");
    // A known folder makes the full path checked at the end predictable.
    dialog->setDirectory(tmp.path());
    // What the user typed last time.
    dialog->selectFile("Auswahl.pdf");
    GetPdfSaveDialog("");
    EXPECT_EQ(Proposed(dialog), "Auswahl");
    // The default suffix puts the extension back.
    EXPECT_EQ(dialog->selectedFiles().value(0), QDir(tmp.path()).filePath("Auswahl.pdf"));
}

TEST_F(PdfSaveDialogTest, FreedWhenTheApplicationQuits)
{
    // QPointer turns null when the dialog is destroyed, so it can be tested without touching freed
    // memory.
    QPointer<QFileDialog> dialog = GetPdfSaveDialog("");
    // aboutToQuit is a private signal that cannot be emitted from here, so it is invoked by name;
    // the application itself keeps running.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    EXPECT_TRUE(dialog.isNull());
    // The kept extension proves that this is a fresh dialog: as a later call it would have shown
    // "Neu".
    EXPECT_EQ(Proposed(GetPdfSaveDialog("Neu.pdf")), "Neu.pdf");
}

} // namespace
// Qt's own dialogs speak German once the toolkit's translations are in:
// the buttons of a file dialog and of a message box.
TEST(ToolkitTranslationsTest, QtDialogsSpeakGerman)
{
    EXPECT_EQ(InstallToolkitTranslations("en"), 0);
    ASSERT_EQ(InstallToolkitTranslations("de"), 2)
        << "qt6-translations-l10n missing (scripts/setup.sh installs it)";

    // Created after the translators are installed, since the buttons take their texts when they
    // are made.
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    // Without the mnemonic marks, which the translation places as it likes.
    const auto shown = [](const QAbstractButton* b) { return b ? b->text().remove(QLatin1Char('&')) : QString(); };
    QStringList texts;
    // Looks through all the buttons by text; on failure the message lists the texts found.
    for (const QPushButton* b : buttons->findChildren<QPushButton*>())
        texts << shown(b);
    EXPECT_TRUE(texts.contains(QStringLiteral("Speichern"))) << texts.join(QLatin1Char('|')).toStdString();
    QMessageBox box(QMessageBox::Question, QStringLiteral("T"), QStringLiteral("F"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(shown(box.button(QMessageBox::Yes)), QStringLiteral("Ja"));
    EXPECT_EQ(shown(box.button(QMessageBox::No)), QStringLiteral("Nein"));
    EXPECT_EQ(shown(box.button(QMessageBox::Cancel)), QStringLiteral("Abbrechen"));

    // The translators are direct children of the application. Deleting one also removes it from
    // the application, so the dialog created next falls back to the English source texts.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly))
        delete t;
    QFileDialog english;
    english.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(english.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text(),
              QStringLiteral("Cancel"));
}

} // namespace lv
