// The program's language: the window as main() starts it with lang=en (the
// English translation built in) and with German, the language its texts are
// written in.
#include "app/InternalPages.h"
#include "app/MainWindow.h"
#include "app/StartOptions.h"
#include "core/Localization.h"
#include "core/Parameters.h"
#include "core/StateMarkers.h"
#include "ui/FileDialogs.h"
#include "ui/PageRequests.h"
#include "ui/TextPanel.h"
#include "ui/WebViewFrame.h"
#include "ui/ToolkitSetup.h"

#include "fake/FakeEngine.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>

namespace lv {
namespace {

// The language tag and the installed translators belong to the whole process, so StartIn and
// TearDown work as a pair. A test may go through several such pairs.
class LanguageTest : public ::testing::Test {
protected:
    // What main() does with the command line and the desktop's languages.
    void StartIn(const QList<QByteArray>& arguments, const QStringList& desktop)
    {
        TStartOptions options;
        QByteArray error;
        ASSERT_TRUE(ReadStartOptions(TPgmParams(arguments), true, options, error)) << error.toStdString();
        // The desktop's languages are handed over with the option, and the tag has to be set
        // before the translation is installed from it.
        SetProgramLanguageTag(ChooseProgramLanguage(options.Language, desktop));
        // The result is ignored on purpose: for German there is nothing to install and the call
        // returns false.
        InstallProgramTranslation(ProgramLanguageTag());
    }

    void TearDown() override
    {
        // Deleting a translator also removes it from the application. findChildren returns a list
        // of its own, so deleting while looping is fine, and a second call simply finds none,
        // which lets tests call TearDown themselves.
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly))
            delete t;
        SetProgramLanguageTag({});
    }

    // The letter after the single '&' of a text, lower case; none without one.
    static QChar AccessLetter(const QString& text)
    {
        // Two ampersands in a row stand for a literal one, so both are skipped: "A && &B" gives b,
        // and "Dat&ei" gives e. A single one at the very end marks nothing.
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&'))
                continue;
            if (text[i + 1] != QLatin1Char('&'))
                return text[i + 1].toLower();
            ++i;
        }
        return {};
    }

    // What a window shows in one language.
    struct TWindowTexts {
        QByteArray Language;
        QStringList Titles;
        // The table fills these by position and all are of the same type, so swapping two entries
        // would still compile and show up only as wrong texts.
        QString CloseTab, CloseTabTip, NewTab, Find, ExportTitle, PdfTitle, PdfName, LogCleared, NewWindowLanguage;
        QByteArray Markers;
    };
    void CheckWindowTexts(const TWindowTexts& c, const QString& folder);

    static QString CloseMarkTip()
    {
        // Builds a new panel for each call, so the tooltip comes from the language set at that
        // moment. A missing button gives an empty text, which matches none of the expected ones.
        TTextPanel panel;
        const auto* mark = panel.findChild<QToolButton*>(QStringLiteral("CloseMark"));
        return mark ? mark->toolTip() : QString();
    }
};

TEST_F(LanguageTest, OnlyTheEnglishTranslationIsInstalled)
{
    EXPECT_FALSE(InstallProgramTranslation("de")); // the texts themselves
    EXPECT_FALSE(InstallProgramTranslation("fr"));
    EXPECT_FALSE(InstallProgramTranslation(""));
    // The refused calls must not leave an empty translator behind on the application.
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_TRUE(InstallProgramTranslation("en")) << ":/i18n/lanternview_en.qm is not built in";
}

// The same texts in both languages: German exactly as written, English
// from the translation, for a window started with lang=en or on a desktop
// whose language the program does not speak.
TEST_F(LanguageTest, TextsFollowTheChosenLanguage)
{
    TVisitHistory none;
    // With no option and a desktop that names no real language, the program stays with German.
    StartIn({}, {QStringLiteral("C")});
    ASSERT_EQ(ProgramLanguageTag(), QByteArray("de"));
    EXPECT_EQ(CloseMarkTip(), QStringLiteral("Schließen"));
    EXPECT_EQ(PermissionName(TWVPermissionKind::pkCamera), QStringLiteral("Kamera"));
    // Every kind has a name of its own, none the fallback's.
    QSet<QString> names;
    for (int kind = int(TWVPermissionKind::pkNotifications); kind <= int(TWVPermissionKind::pkOther); ++kind)
        names.insert(PermissionName(TWVPermissionKind(kind)));
    // The set drops duplicates, so two kinds sharing a name would make it smaller than the number
    // of kinds, which is the last value plus one when counting starts at 0.
    EXPECT_EQ(names.size(), int(TWVPermissionKind::pkOther) + 1);
    // Kept for the end of the test, where the page built after the switch back is compared with
    // it.
    const QByteArray germanHistory = BuildHistoryPage(none, ":");
    EXPECT_TRUE(germanHistory.contains("<title>Verlauf</title>"));
    EXPECT_TRUE(germanHistory.contains("<p>In dieser Sitzung wurde noch keine Seite besucht.</p>"));
    // The version numbers are passed in, so the sentence checked does not depend on the engine
    // installed on the machine.
    const QByteArray germanLicence =
        BuildEngineLicencePage(QStringLiteral("6.4.2"), QStringLiteral("102.0"), QStringLiteral("108.0.5359.220"));
    EXPECT_TRUE(germanLicence.contains("<p>Lanternview zeigt Seiten mit <b>Qt WebEngine 6.4.2</b>. Qt WebEngine "
                                       "beruht auf <b>Chromium 102.0</b>. Sicherheitskorrekturen bis Chromium "
                                       "108.0.5359.220.</p>"))
        << germanLicence.toStdString();
    // Ends the German part within the test, so the loop starts without a tag or translator.
    TearDown();

    // Two ways to English: lang=en overrules a German desktop, and a French desktop without an
    // option falls back to it.
    for (const auto& [arguments, desktop] : {std::pair{QList<QByteArray>{"lang=en"}, QStringList{QStringLiteral("de-DE")}},
                                             std::pair{QList<QByteArray>{}, QStringList{QStringLiteral("fr-FR")}}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString() + " " + desktop.join(QLatin1Char(',')).toStdString());
        StartIn(arguments, desktop);
        ASSERT_EQ(ProgramLanguageTag(), QByteArray("en"));
        EXPECT_EQ(CloseMarkTip(), QStringLiteral("Close"));
        EXPECT_EQ(PermissionName(TWVPermissionKind::pkCamera), QStringLiteral("camera"));
        EXPECT_EQ(PermissionName(TWVPermissionKind::pkClipboard), QStringLiteral("clipboard"));
        EXPECT_EQ(PermissionName(TWVPermissionKind::pkLocalFonts), QStringLiteral("local fonts"));
        const QByteArray history = BuildHistoryPage(none, ":");
        EXPECT_TRUE(history.contains("<title>History</title>")) << history.toStdString();
        EXPECT_TRUE(history.contains("<p>No page has been visited in this session yet.</p>"));
        const QByteArray licence =
            BuildEngineLicencePage(QStringLiteral("6.4.2"), QStringLiteral("102.0"), QStringLiteral("108.0.5359.220"));
        EXPECT_TRUE(licence.contains("<p>Lanternview shows pages with <b>Qt WebEngine 6.4.2</b>. Qt WebEngine "
                                     "is based on <b>Chromium 102.0</b>. Security fixes up to Chromium "
                                     "108.0.5359.220.</p>"))
            << licence.toStdString();
        // Searches the whole page for a German word, which would show that some part was left
        // untranslated.
        EXPECT_FALSE(licence.contains("Lizenz"));
        TearDown();
    }

    // Back in German, every text is as before, byte for byte.
    StartIn({"lang=de"}, {QStringLiteral("en-US")});
    // Here lang=de has to win over an English desktop.
    EXPECT_EQ(CloseMarkTip(), QStringLiteral("Schließen"));
    EXPECT_EQ(BuildHistoryPage(none, ":"), germanHistory);
    EXPECT_EQ(BuildEngineLicencePage(QStringLiteral("6.4.2"), QStringLiteral("102.0"), QStringLiteral("108.0.5359.220")),
              germanLicence);
}

// The window's own texts in both languages: the menu bar, a few items, a
// tooltip of the toolbar and of the tab strip, a dialog title, a message, the
// state markers; and the access letters stay unique in every menu.
TEST_F(LanguageTest, MenuTitlesInEnglish)
{
    fake::TFakeEngineScope scope;
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath(QStringLiteral("appdata"))));
    const QString helper = temp.filePath(QStringLiteral("QtWebEngineProcess"));
    // Opening the unnamed file for writing creates it empty and closes it again at once; the
    // engine needs the path to exist.
    ASSERT_TRUE(QFile(helper).open(QIODevice::WriteOnly));
    scope.Engine().HelperPath = helper;

    // The same members in the same order for both languages. Titles lists the menu bar from left
    // to right, ampersands included, because the access letters are part of what is compared.
    const TWindowTexts cases[] = {
        {"de",
         {QStringLiteral("Dat&ei"), QStringLiteral("&Seite"), QStringLiteral("&Browser"), QStringLiteral("S&pezial"),
          QStringLiteral("&Fenster"), QStringLiteral("&Info")},
         QStringLiteral("Tab sch&ließen"), QStringLiteral("Tab schließen"), QStringLiteral("Neuer &Tab"),
         QStringLiteral("&Auf der Seite suchen ..."), QStringLiteral("Log exportieren"),
         QStringLiteral("PDF speichern"), QStringLiteral("Dokument"),
         QStringLiteral("Log gelöscht"), QStringLiteral("lang=de"), "2 blockiert \xC2\xB7 Offline \xC2\xB7 JS aus"},
        {"en",
         {QStringLiteral("&File"), QStringLiteral("&Page"), QStringLiteral("&Browser"), QStringLiteral("&Tools"),
          QStringLiteral("&Window"), QStringLiteral("&Help")},
         QStringLiteral("Clo&se tab"), QStringLiteral("Close tab"), QStringLiteral("New &tab"),
         QStringLiteral("Find on pa&ge ..."), QStringLiteral("Export log"), QStringLiteral("Save PDF"),
         QStringLiteral("Document"), QStringLiteral("Log cleared"),
         QStringLiteral("lang=en"), "2 blocked \xC2\xB7 Offline \xC2\xB7 JS off"},
    };
    for (const TWindowTexts& c : cases) {
        SCOPED_TRACE(c.Language.toStdString());
        StartIn({"lang=" + c.Language}, {QStringLiteral("de-DE")});
        CheckWindowTexts(c, temp.path());
        // The window was local to CheckWindowTexts and is gone by now, so no widget is left when
        // the translator is deleted.
        TearDown();
    }
}

void LanguageTest::CheckWindowTexts(const TWindowTexts& c, const QString& folder)
{
    // Built after StartIn has set the language, so its texts are created in it.
    TMainWindow window;
    window.ProgramFolderPath = folder + QLatin1Char('/');
    // Set by hand, since this test does not go through the program's start.
    window.StartUpDone = true;

    QStringList titles;
    QString barLetters;
    for (const QAction* action : window.menuBar()->actions()) {
        titles << action->text();
        barLetters += AccessLetter(action->text());
        // One access letter per item within a menu, every item with one.
        QString letters;
        // Relies on each entry of the bar having a menu of its own.
        for (const QAction* item : action->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const QChar letter = AccessLetter(item->text());
            EXPECT_FALSE(letter.isNull()) << item->text().toStdString();
            // Letters are compared in lower case, so "E" and "e" count as the same key. Two items
            // sharing a letter would make it ambiguous within their menu.
            EXPECT_FALSE(letters.contains(letter))
                << action->text().toStdString() << ": " << item->text().toStdString();
            letters += letter;
        }
    }
    EXPECT_EQ(titles, c.Titles);
    // A set keeps one of each letter, so the sizes agree only if no letter occurs twice in the
    // bar.
    EXPECT_EQ(QSet<QChar>(barLetters.cbegin(), barLetters.cend()).size(), barLetters.size()) << barLetters.toStdString();

    EXPECT_EQ(window.Action(TCommand::CloseTab)->text(), c.CloseTab);
    EXPECT_EQ(window.Action(TCommand::NewTab)->text(), c.NewTab);
    EXPECT_EQ(window.Action(TCommand::Find)->text(), c.Find);
    // The toolbar's tooltip: the command's name and its first key.
    EXPECT_EQ(window.Action(TCommand::CloseTab)->toolTip(), c.CloseTabTip + QStringLiteral(" (Ctrl+W)"));
    EXPECT_EQ(window.LogExportDialog()->windowTitle(), c.ExportTitle);
    // The dialog is shared by the whole process and does not belong to this window.
    QFileDialog* pdf = GetPdfSaveDialog({});
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->windowTitle(), c.PdfTitle);
    const auto* pdfName = pdf->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(pdfName, nullptr);
    EXPECT_EQ(pdfName->text(), c.PdfName) << "the name proposed without a page title";
    // Freed here so that the next language builds a new dialog; the old one would keep its title
    // and its rules for later calls.
    FreePdfSaveDialog();

    // The engine has to be running before a further tab can be opened.
    ASSERT_TRUE(window.EnsureBrowser());
    ASSERT_NE(window.NewBrowserFrame(), nullptr);
    auto* strip = window.findChild<QTabBar*>(QStringLiteral("TabStrip"));
    ASSERT_NE(strip, nullptr);
    // The window already has one tab, so the new frame makes two and its close button sits at
    // index 1.
    ASSERT_EQ(strip->count(), 2);
    // The widget style decides on which side a tab carries its close button, so both sides are
    // tried.
    QWidget* close = strip->tabButton(1, QTabBar::RightSide);
    if (!close)
        close = strip->tabButton(1, QTabBar::LeftSide);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), c.CloseTabTip) << "the tab's close button names the command as the menu does";

    // Clearing the log reports in the message panel of the active frame, which is why a tab had to
    // be opened first.
    window.ClearLogMenuClick();
    auto* frame = qobject_cast<TWebViewFrame*>(window.ActiveFrame.data());
    ASSERT_TRUE(frame && frame->MessagePanel);
    EXPECT_EQ(frame->MessagePanel->MessageText, c.LogCleared.toUtf8());

    TFrameState state;
    // Sets three markers at once, which checks their order and the separator as well as the words.
    state.Blocked = 2;
    state.Offline = true;
    state.ScriptOff = true;
    EXPECT_EQ(FrameStateMarkers(state), c.Markers);

    // "Neues Fenster" opens a window in the same language.
    EXPECT_TRUE(window.SecondInstanceParameters().split(QLatin1Char(' ')).contains(c.NewWindowLanguage))
        << window.SecondInstanceParameters().toStdString();
}

} // namespace
} // namespace lv
