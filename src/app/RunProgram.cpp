#include "app/RunProgram.h"

#include "core/UserFolders.h"

#include <QProcess>

namespace lv {

bool RunProgram(const QString& programPath, const QString& parameters, bool wait)
{
    if (programPath.isEmpty())
        return false;
    // The program path goes to the process as one argument of its own, so
    // blanks (and quotes) in it need no quoting.
    QProcess process;
    process.setProgram(programPath);
    process.setArguments(QProcess::splitCommand(parameters));
    const int slash = programPath.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        process.setWorkingDirectory(programPath.left(slash + 1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessEnvironment(UserEnvironment());
    if (!wait)
        return process.startDetached();
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return true;
}

} // namespace lv
