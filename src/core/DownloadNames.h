#pragma once

#include <QString>

namespace lv {

// The save dialog's proposal for a download: the server's file name, trimmed,
// made a valid file name like the export names ("_" for forbidden
// characters, at most 80 characters) and without leading dots, so it can
// neither climb out of the folder nor hide; "Download" when nothing is left.
QString ProposedDownloadFileName(const QString& suggested);

// Percentage or size text for a running download ("45 %", "1,2 MB").
QString DownloadProgressText(qint64 received, qint64 total);

} // namespace lv
