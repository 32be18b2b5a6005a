#pragma once

#include <QByteArray>
#include <QString>

// The audit log: every request log entry, appended to a file the moment it
// is decided, as the CSV export writes it plus one column: a SHA-256 value
// over the previous line and this one. Whoever edits, inserts or deletes a
// line without computing every later value anew breaks the chain at that
// line, and --verify-log names it.
//
// The file, CR LF line ends:
//   # Lanternview <version> audit log, started <ISO time>, policies: <...>,<hex>
//   time,method,status,reason,type,tab,url,chain
//   <CSV row of an entry>,<hex>
//   ...
//   # Lanternview ... (a later session: appended, no header again),<hex>
// Every line but the header row is chained: its <hex> is
// SHA-256(previous chained line as written + "\n" + this line up to its last
// comma), lower case; the first line's previous line is empty. Several
// processes may append to one file: each takes an flock for the length of a
// line and chains to the line that is last in the file then.

namespace lv {

class TLogObj;

// The header row, as the second line holds it.
extern const QByteArray AuditLogHeader;

// Opens path for appending (creating it with mode 0640) and writes the
// session's first line naming version, the start time and policies (the
// policy files with their hashes). False with the reason in error when the
// file cannot be opened or written. Once per process; later calls fail.
bool StartAuditLog(const QString& path, const QByteArray& version, const QByteArray& policies,
                   QByteArray& error);

// Appends an entry; nothing when no audit log was started. A write that
// fails is reported once on stderr.
void AuditLogEntry(const TLogObj& entry);

// Closes the audit log (tests; the program keeps it until it ends).
void StopAuditLog();

// The chain value of a line: SHA-256 over previous + "\n" + content, hex.
QByteArray AuditChainValue(const QByteArray& previous, const QByteArray& content);

// Checks a whole audit log's text: 0 when intact, else the number (from 1)
// of the first line where the chain breaks; why says what is wrong there.
qsizetype VerifyAuditLogText(const QByteArray& text, QByteArray& why);

} // namespace lv
