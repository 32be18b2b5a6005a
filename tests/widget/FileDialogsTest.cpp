#include "ui/FileDialogs.h"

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

// ----------------------------------------------------------- PDF save dialog

class PdfSaveDialogTest : public ::testing::Test {
protected:
    void TearDown() override { FreePdfSaveDialog(); }

    // The name the dialog proposes in its file-name field.
    static QString Proposed(QFileDialog* dialog)
    {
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

class PdfNameTest : public PdfSaveDialogTest,
                    public ::testing::WithParamInterface<PdfNameCase> {};

TEST_P(PdfNameTest, ProposedName)
{
    QFileDialog* dialog = nullptr;
    for (const auto& name : GetParam().calls)
        dialog = GetPdfSaveDialog(name);
    EXPECT_EQ(Proposed(dialog), GetParam().proposed);
}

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
    QPointer<QFileDialog> dialog = GetPdfSaveDialog("");
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(Proposed(GetPdfSaveDialog("Neu.pdf")), "Neu.pdf");
}

} // namespace
} // namespace lv
