#pragma once

#include <QByteArray>
#include <QList>

// The answers to --help and --version. Both are plain text for standard
// output and need neither the engine nor a display.

namespace lv {

enum class THelpRequest { hrNone, hrUsage, hrVersion };

// What the arguments (without the program name) ask for: --help, -h, -? or
// /? anywhere give the usage, --version the versions; the first one wins.
THelpRequest HelpRequested(const QList<QByteArray>& arguments);

// The usage: parameters, conversion options, exit codes, batch format.
QByteArray UsageText();

// The program's version with the toolkit's and the engine's.
QByteArray VersionText();
// The program's own version, "1.4.0".
QByteArray ProgramVersion();

} // namespace lv
