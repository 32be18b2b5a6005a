#pragma once

#include <QString>

namespace lv {

// Starts program with parameters, split at blanks outside double quotes, in the
// program's own folder. The process gets no standard input; its output goes
// where ours goes. With wait the call blocks until the process ends. True when it started.
bool RunProgram(const QString& programPath, const QString& parameters, bool wait);

} // namespace lv
