// Shared test entry point. Widget and engine suites link it with
// LV_TEST_GUI defined and get a QApplication; core suites get a
// QCoreApplication. The platform defaults to offscreen so no display is
// needed, but an explicit QT_QPA_PLATFORM (e.g. xcb under Xvfb) wins.
#include <gtest/gtest.h>

#include <QtGlobal>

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
    ::testing::InitGoogleTest(&argc, argv);
    LvTestApp app(argc, argv);
    return RUN_ALL_TESTS();
}
