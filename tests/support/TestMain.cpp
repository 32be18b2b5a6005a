// Shared test entry point. Widget and engine suites link it with
// LV_TEST_GUI defined and get a QApplication; core suites get a
// QCoreApplication. The platform defaults to offscreen so no display is
// needed, but an explicit QT_QPA_PLATFORM (e.g. xcb under Xvfb) wins.
// Every test process gets a home and XDG folders of its own, removed at the
// end, so no suite reads or writes the real user's configuration.
// --engine=NAME sets LV_TEST_ENGINE for suites that run the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <utility>

#ifdef LV_TEST_GUI
#include <QApplication>
using LvTestApp = QApplication;
#else
#include <QCoreApplication>
using LvTestApp = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/lv-test-home-XXXXXX"));
    if (!home.isValid())
        return 2;
    qputenv("HOME", QFile::encodeName(home.path()));
    const std::pair<const char*, const char*> xdg[] = {
        {"XDG_CONFIG_HOME", "/.config"}, {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CACHE_HOME", "/.cache"}};
    for (const auto& [name, sub] : xdg) {
        const QString folder = home.path() + QLatin1String(sub);
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    }
    ::testing::InitGoogleTest(&argc, argv);
    // --engine=NAME (after gtest's own flags): the engine the program's
    // conversions run on in this process (see tests/program).
    for (int i = 1; i < argc; ++i)
        if (qstrncmp(argv[i], "--engine=", 9) == 0)
            qputenv("LV_TEST_ENGINE", argv[i] + 9);
    LvTestApp app(argc, argv);
    return RUN_ALL_TESTS();
}
