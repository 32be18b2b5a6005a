/*
 * Sets up translations and the place of the settings for the whole process. Both install functions
 * parent their translators to the application object, so these outlive the call, and do nothing
 * while there is no such object. The settings path is independent of them and affects only
 * QSettings objects created later.
 */
#include "ui/ToolkitSetup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

namespace lv {

int InstallToolkitTranslations(const QByteArray& language)
{
    const QString tag = QString::fromLatin1(language);
    if (tag.isEmpty() || tag == QLatin1String("en") || !QCoreApplication::instance())
        return 0;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    int installed = 0;
    for (const char* module : {"qtbase", "qtwebengine"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        // For "de" this asks for qtbase_de and qtwebengine_de. Each module stands alone: when just
        // one is found, the result is 1.
        if (translator->load(QLatin1String(module) + QLatin1Char('_') + tag, folder)
            && QCoreApplication::installTranslator(translator)) {
            ++installed;
        } else {
            delete translator;
        }
    }
    return installed;
}

bool InstallProgramTranslation(const QByteArray& language)
{
    const QString tag = QString::fromLatin1(language);
    if (tag.isEmpty() || tag == QLatin1String("de") || !QCoreApplication::instance())
        return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLatin1String("lanternview_") + tag, QStringLiteral(":/i18n"))
        && QCoreApplication::installTranslator(translator))
        return true;
    // Otherwise the translator that failed would stay with the application, unused, until exit.
    delete translator;
    return false;
}

void KeepToolkitSettingsInMemory()
{
    // A folder below a device file: no one, root included, can create it, so
    // every write fails quietly and every read finds nothing.
    const QString nowhere = QStringLiteral("/dev/null/lanternview-settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

} // namespace lv
