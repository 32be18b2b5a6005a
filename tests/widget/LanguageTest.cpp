// The program's language: the window as main() starts it with lang=en (the
// English translation built in) and with German, the language its texts are
// written in.
#include "app/InternalPages.h"
#include "app/MainWindow.h"
#include "app/StartOptions.h"
#include "core/Localization.h"
#include "core/Parameters.h"
#include "ui/PageRequests.h"
#include "ui/TextPanel.h"
#include "ui/ToolkitSetup.h"

#include "fake/FakeEngine.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>

namespace lv {
namespace {

class LanguageTest : public ::testing::Test {
protected:
    // What main() does with the command line and the desktop's languages.
    void StartIn(const QList<QByteArray>& arguments, const QStringList& desktop)
    {
        TStartOptions options;
        QByteArray error;
        ASSERT_TRUE(ReadStartOptions(TPgmParams(arguments), true, options, error)) << error.toStdString();
        SetProgramLanguageTag(ChooseProgramLanguage(options.Language, desktop));
        InstallProgramTranslation(ProgramLanguageTag());
    }

    void TearDown() override
    {
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly))
            delete t;
        SetProgramLanguageTag({});
    }

    static QString CloseMarkTip()
    {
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
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_TRUE(InstallProgramTranslation("en")) << ":/i18n/lanternview_en.qm is not built in";
}

// The same texts in both languages: German exactly as written, English
// from the translation, for a window started with lang=en or on a desktop
// whose language the program does not speak.
TEST_F(LanguageTest, TextsFollowTheChosenLanguage)
{
    TVisitHistory none;
    StartIn({}, {QStringLiteral("C")});
    ASSERT_EQ(ProgramLanguageTag(), QByteArray("de"));
    EXPECT_EQ(CloseMarkTip(), QStringLiteral("Schließen"));
    EXPECT_EQ(PermissionName(TWVPermissionKind::pkCamera), QStringLiteral("Kamera"));
    const QByteArray germanHistory = BuildHistoryPage(none, ":");
    EXPECT_TRUE(germanHistory.contains("<title>Verlauf</title>"));
    EXPECT_TRUE(germanHistory.contains("<p>In dieser Sitzung wurde noch keine Seite besucht.</p>"));
    const QByteArray germanLicence = BuildEngineLicencePage(QStringLiteral("6.4.2"), QStringLiteral("102.0"));
    EXPECT_TRUE(germanLicence.contains("<p>Lanternview zeigt Seiten mit <b>Qt WebEngine 6.4.2</b>. Qt WebEngine "
                                       "beruht auf <b>Chromium 102.0</b>.</p>"));
    TearDown();

    for (const auto& [arguments, desktop] : {std::pair{QList<QByteArray>{"lang=en"}, QStringList{QStringLiteral("de-DE")}},
                                             std::pair{QList<QByteArray>{}, QStringList{QStringLiteral("fr-FR")}}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString() + " " + desktop.join(QLatin1Char(',')).toStdString());
        StartIn(arguments, desktop);
        ASSERT_EQ(ProgramLanguageTag(), QByteArray("en"));
        EXPECT_EQ(CloseMarkTip(), QStringLiteral("Close"));
        EXPECT_EQ(PermissionName(TWVPermissionKind::pkCamera), QStringLiteral("camera"));
        const QByteArray history = BuildHistoryPage(none, ":");
        EXPECT_TRUE(history.contains("<title>History</title>")) << history.toStdString();
        EXPECT_TRUE(history.contains("<p>No page has been visited in this session yet.</p>"));
        const QByteArray licence = BuildEngineLicencePage(QStringLiteral("6.4.2"), QStringLiteral("102.0"));
        EXPECT_TRUE(licence.contains("<p>Lanternview shows pages with <b>Qt WebEngine 6.4.2</b>. Qt WebEngine "
                                     "is based on <b>Chromium 102.0</b>.</p>"))
            << licence.toStdString();
        EXPECT_FALSE(licence.contains("Lizenz"));
        TearDown();
    }

    // Back in German, every text is as before, byte for byte.
    StartIn({"lang=de"}, {QStringLiteral("en-US")});
    EXPECT_EQ(CloseMarkTip(), QStringLiteral("Schließen"));
    EXPECT_EQ(BuildHistoryPage(none, ":"), germanHistory);
    EXPECT_EQ(BuildEngineLicencePage(QStringLiteral("6.4.2"), QStringLiteral("102.0")), germanLicence);
}

// The menu bar of a window started with lang=en.
TEST_F(LanguageTest, MenuTitlesInEnglish)
{
    GTEST_SKIP() << "the menu bar (app/MainWindowCommands.cpp) does not pass its titles through tr() yet; "
                    "enable once it does";
    fake::TFakeEngineScope scope;
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath(QStringLiteral("appdata"))));
    const QString helper = temp.filePath(QStringLiteral("QtWebEngineProcess"));
    ASSERT_TRUE(QFile(helper).open(QIODevice::WriteOnly));
    scope.Engine().HelperPath = helper;

    StartIn({"lang=en"}, {QStringLiteral("de-DE")});
    TMainWindow window;
    window.ProgramFolderPath = temp.path() + QLatin1Char('/');
    window.StartUpDone = true;
    QStringList titles;
    for (const QAction* action : window.menuBar()->actions())
        titles << action->text().remove(QLatin1Char('&'));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("File"), QStringLiteral("Browser"), QStringLiteral("Tools"),
                                   QStringLiteral("Window"), QStringLiteral("Help")}));
}

} // namespace
} // namespace lv
