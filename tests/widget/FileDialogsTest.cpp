/*
 * Tests the shared PDF save dialog, mainly which file name it proposes, and the preparation
 * applied to file dialogs in general. GetPdfSaveDialog builds the dialog on the first call and
 * returns the same one afterwards, with other naming rules for later calls, so the tests feed it
 * sequences of names and read its name field. The dialog outlives a single call, which is why the
 * fixture frees it after each test. The last test moves the home folder and switches the program's
 * language, then reads the sidebar and the file list of a real dialog.
 */
#include "ui/FileDialogs.h"

#include "core/Localization.h"
#include "core/UserFolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTest>
#include <QUrl>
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
    // Without this the next test would get the old dialog and with it the rules for later calls.
    void TearDown() override { FreePdfSaveDialog(); }

    // The name the dialog proposes in its file-name field.
    static QString Proposed(QFileDialog* dialog)
    {
        // Qt's own dialog gives its name field this object name. If the field is not found, the
        // text returned matches no expected name.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        return edit ? edit->text() : QStringLiteral("<no field>");
    }
};

TEST_F(PdfSaveDialogTest, FirstCallPreparesTheDialog)
{
    QFileDialog* dialog = GetPdfSaveDialog("");
    ASSERT_NE(dialog, nullptr);
    // No widget owns the dialog, so it has to be freed explicitly.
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
    // The length matters as much as the names: one entry tests the first call, more entries test
    // the later ones.
    std::vector<QByteArray> calls;  // suggested names, first call first
    const char* proposed;           // after the last call
};

// GoogleTest picks this up for its messages, which then show the case's name instead of raw bytes.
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

// The first call takes the file name with its extension and drops the folder. Later, a PDF name is
// shown without its extension, any other extension leaves the field alone, and an empty name
// strips .pdf from what is shown. The last case goes from "Bericht.pdf" to "Bericht" with the
// empty call, and Bild.png then changes nothing.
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
    // Fixes the folder, so the full path checked at the end is known.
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
    // Emits the signal by name without ending the application. The QPointer turns null once the
    // dialog is deleted.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    EXPECT_TRUE(dialog.isNull());
    // Keeping the extension shows that a new dialog was built: a later call on the old one would
    // propose "Neu".
    EXPECT_EQ(Proposed(GetPdfSaveDialog("Neu.pdf")), "Neu.pdf");
}

// ------------------------------------------------------- every file dialog

// Once the engine has moved HOME into its profile, a dialog still offers the
// user's own home; sizes and dates follow the program's language, not the
// system's locale.
TEST(FileDialogTest, OffersTheUsersHomeAndWritesSizesAndDatesInTheProgramsLanguage)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString home = UserHomeFolder();
    MoveHomeIntoProfile(temp.filePath(QStringLiteral("profile/home")));
    // Makes sure the home folder really moved; otherwise the two sidebar checks below would
    // contradict each other.
    EXPECT_NE(QDir::homePath(), home);
    QFile file(temp.filePath(QStringLiteral("bericht.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 1500 bytes are 1.5 kB in steps of 1000, which gives a decimal separator that differs between
    // the two languages.
    file.write(QByteArray(1500, 'x'));
    file.close();
    const QDateTime written = QFileInfo(file).lastModified();

    for (const QByteArray& language : {QByteArray("de"), QByteArray("en")}) {
        SCOPED_TRACE(language.toStdString());
        SetProgramLanguageTag(language);
        QFileDialog dialog(nullptr, QString(), temp.path());
        PrepareFileDialog(&dialog);
        QStringList places;
        for (const QUrl& place : dialog.sidebarUrls())
            places << place.toLocalFile();
        EXPECT_TRUE(places.contains(home)) << places.join(' ').toStdString();
        EXPECT_FALSE(places.contains(QDir::homePath()));

        QAbstractProxyModel* list = dialog.proxyModel();
        ASSERT_NE(list, nullptr);
        auto* files = qobject_cast<QFileSystemModel*>(list->sourceModel());
        ASSERT_NE(files, nullptr);
        // The model reads the folder in the background, so an index can be valid before its size
        // is known; the wait covers both.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QModelIndex found = files->index(file.fileName());
            return found.isValid() && files->size(found) == 1500;
        }));
        // The texts are read through the proxy, as the dialog's list shows them, with size in
        // column 1 and modification date in column 3.
        const QModelIndex row = list->mapFromSource(files->index(file.fileName()));
        const QString size = list->index(row.row(), 1, row.parent()).data().toString();
        const QString date = list->index(row.row(), 3, row.parent()).data().toString();
        if (language == "de") {
            EXPECT_EQ(size, QStringLiteral("1,5 kB"));
            EXPECT_EQ(date, written.toString(QStringLiteral("dd.MM.yy HH:mm")));
        } else {
            EXPECT_EQ(size, QStringLiteral("1.5 kB"));
            EXPECT_EQ(date, QLocale(QLocale::English, QLocale::UnitedStates).toString(written, QLocale::ShortFormat));
        }
    }
    // Other tests in this program expect German texts, such as the title "PDF speichern".
    SetProgramLanguageTag("de");
}

} // namespace
} // namespace lv
