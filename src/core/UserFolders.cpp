/*
 * Reads the home and standard folders once, on first use, and answers from that record after HOME
 * has changed. Each public function reaches the record through Folders(), so whichever runs first
 * fixes its contents.
 */
#include "core/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace lv {

namespace {

struct TUserFolders {
    QString Home;
    QHash<int, QString> Standard;
};

const TUserFolders& Folders()
{
    // The lambda runs only on the first call; later environment changes don't reach the record.
    static const TUserFolders folders = [] {
        TUserFolders taken;
        taken.Home = QDir::homePath();
        for (const auto location :
             {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
              QStandardPaths::MusicLocation, QStandardPaths::MoviesLocation, QStandardPaths::PicturesLocation,
              QStandardPaths::HomeLocation})
            taken.Standard.insert(int(location), QStandardPaths::writableLocation(location));
        return taken;
    }();
    return folders;
}

} // namespace

void TakeUserFolders()
{
    // Fills the record before the XDG variables below are written.
    const QString home = Folders().Home;
    const struct {
        const char* Name;
        const char* BelowHome;
    } baseFolders[] = {{"XDG_CONFIG_HOME", "/.config"},
                       {"XDG_DATA_HOME", "/.local/share"},
                       {"XDG_CACHE_HOME", "/.cache"},
                       {"XDG_STATE_HOME", "/.local/state"}};
    // An empty variable counts as unset, and a set one is kept: with home /home/ann, an unset
    // XDG_CACHE_HOME becomes /home/ann/.cache.
    for (const auto& base : baseFolders)
        if (qEnvironmentVariableIsEmpty(base.Name) && !home.isEmpty())
            qputenv(base.Name, QFile::encodeName(home + QLatin1String(base.BelowHome)));
}

QString UserHomeFolder()
{
    return Folders().Home;
}

QString UserFolder(QStandardPaths::StandardLocation location)
{
    // A location outside the list in Folders() also gives an empty string.
    return Folders().Standard.value(int(location));
}

void MoveHomeIntoProfile(const QString& folder)
{
    Folders(); // taken before HOME moves; the environment is main()'s to change
    if (!folder.isEmpty())
        qputenv("HOME", QFile::encodeName(QDir(folder).absolutePath()));
}

QProcessEnvironment UserEnvironment()
{
    // This copy carries the moved HOME, so the recorded one replaces it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = UserHomeFolder();
    if (!home.isEmpty())
        environment.insert(QStringLiteral("HOME"), home);
    return environment;
}

} // namespace lv
