/*
 * Builds the texts a download shows, its proposed name and its progress, from the arguments alone,
 * with no state kept between calls.
 */
#include "core/DownloadNames.h"

#include "core/Files.h"
#include "core/Strings.h"

namespace lv {

QString ProposedDownloadFileName(const QString& suggested)
{
    // Made valid like every proposed name: no separators, no leading dots.
    const QString name = DecodeUtf8(MakeValidFileName(suggested.trimmed().toUtf8(), u'_', 80)).trimmed();
    return name.isEmpty() ? QStringLiteral("Download") : name;
}

QString DownloadProgressText(qint64 received, qint64 total)
{
    // Division rounds down, so 999 of 1000 bytes gives 99 and 100 appears only at the full size; a
    // zero, negative or exceeded total falls through to the size text.
    if (total > 0 && received <= total)
        return QStringLiteral("%1 %").arg(received * 100 / total);
    // Rounds up, so a single byte already shows 1 kB.
    if (received < 1024 * 1024)
        return QStringLiteral("%1 kB").arg((received + 1023) / 1024);
    return QStringLiteral("%1 MB").arg(QString::number(double(received) / (1024.0 * 1024.0), 'f', 1)
                                          .replace(QLatin1Char('.'), QLatin1Char(',')));
}

} // namespace lv
