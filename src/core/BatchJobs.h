#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// The jobs of a batch conversion, one a line:
//   ADDRESS <TAB> /absolute/target.pdf [<TAB> name=value name=value ...]
// The options after the second tab are separated by blanks or tabs; a value
// with blanks is quoted with double quotes, as on a command line. Empty lines
// and lines starting with '#' are no jobs. Line ends may be LF or CRLF.

namespace lv {

struct TBatchJob {
    int Line = 0;          // 1-based line number in the jobs text
    QByteArray Url;        // as given, trimmed
    QByteArray ToFile;     // as given, trimmed
    QList<std::pair<QByteArray, QByteArray>> Options; // name, value; in line order
    QByteArray Error;      // why the line is no valid job; empty when it is
};

// Every job line of text, valid or not (a bad line is a failed job, not the
// end of the batch). Checks the form only: an address, an absolute target
// path that no earlier job writes, options as name=value. The option names
// and values are the caller's to check.
QList<TBatchJob> ParseBatchJobs(const QByteArray& text);

} // namespace lv
