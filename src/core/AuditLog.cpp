#include "core/AuditLog.h"

#include "core/LogExport.h"
#include "core/RequestLog.h"
#include "core/Strings.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv {

// The export's header row (LogCsvHeader) and the chain column; spelt out, as
// another file's constant may not be made yet while this one is.
const QByteArray AuditLogHeader = QByteArrayLiteral("time,method,status,reason,type,tab,url,chain");

namespace {

constexpr qsizetype ChainLength = 64; // hex digits of a SHA-256 value

struct TAuditFile {
    int Fd = -1;
    QByteArray LastLine; // the last chained line as written, without CR LF
    off_t KnownSize = -1; // the file's size after our last write
    bool WriteFailed = false;
};

TAuditFile& Audit()
{
    static TAuditFile file;
    return file;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The last chained line of the file (the header row is not one), read from
// its end; empty for an empty file.
QByteArray LastChainedLine(int fd, off_t size)
{
    qsizetype tail = 4096;
    while (true) {
        const off_t from = size > off_t(tail) ? size - off_t(tail) : 0;
        QByteArray bytes(qsizetype(size - from), Qt::Uninitialized);
        const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), from);
        if (n < 0)
            return {};
        bytes.truncate(n);
        if (bytes.endsWith("\r\n"))
            bytes.chop(2);
        // Lines from the end: the header row is passed over.
        qsizetype end = bytes.size();
        while (end > 0) {
            const qsizetype start = bytes.lastIndexOf('\n', end - 1);
            if (start < 0 && from > 0)
                break; // the line goes on before what was read
            QByteArray line = bytes.mid(start + 1, end - start - 1);
            if (line.endsWith('\r'))
                line.chop(1);
            if (line != AuditLogHeader)
                return line;
            if (start < 0)
                return {};
            end = start > 0 && bytes[start - 1] == '\r' ? start - 1 : start;
        }
        if (from == 0)
            return {};
        tail *= 4;
    }
}

// Appends content as the next chained line; the caller holds no lock.
bool AppendChained(TAuditFile& file, const QByteArray& content)
{
    if (::flock(file.Fd, LOCK_EX) != 0)
        return false;
    struct stat st;
    bool ok = ::fstat(file.Fd, &st) == 0;
    if (ok) {
        // Another process may have appended since our last line.
        if (st.st_size != file.KnownSize)
            file.LastLine = LastChainedLine(file.Fd, st.st_size);
        const QByteArray line = content + ',' + AuditChainValue(file.LastLine, content);
        ok = WriteAll(file.Fd, line + "\r\n");
        if (ok) {
            file.LastLine = line;
            file.KnownSize = st.st_size + off_t(line.size() + 2);
        } else {
            file.KnownSize = -1;
        }
    }
    ::flock(file.Fd, LOCK_UN);
    return ok;
}

} // namespace

QByteArray AuditChainValue(const QByteArray& previous, const QByteArray& content)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(previous);
    hash.addData(QByteArrayView("\n"));
    hash.addData(content);
    return hash.result().toHex();
}

bool StartAuditLog(const QString& path, const QByteArray& version, const QByteArray& policies,
                   QByteArray& error)
{
    TAuditFile& file = Audit();
    if (file.Fd >= 0) {
        error = "the audit log is already open";
        return false;
    }
    const QByteArray shown = path.toUtf8();
    // Read as well: the last line is read back to chain to it.
    const int rw = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
    if (rw < 0) {
        error = "the audit log " + shown + " cannot be opened for appending: " + std::strerror(errno);
        return false;
    }
    file.Fd = rw;
    file.KnownSize = -1;
    const double now = NowLocalDateTime();
    const QByteArray started = FormatIsoTime(now, LocalUtcOffset(now));
    const QByteArray first = "# Lanternview " + version + " audit log, started " + started + ", policies: "
        + (policies.isEmpty() ? QByteArray("none") : policies);
    bool ok = ::flock(rw, LOCK_EX) == 0;
    struct stat st;
    ok = ok && ::fstat(rw, &st) == 0;
    if (ok && st.st_size == 0) {
        // A new file: the first line, then the header row.
        const QByteArray line = first + ',' + AuditChainValue({}, first);
        ok = WriteAll(rw, line + "\r\n" + AuditLogHeader + "\r\n");
        file.LastLine = line;
        file.KnownSize = st.st_size + off_t(line.size() + 2 + AuditLogHeader.size() + 2);
        ::flock(rw, LOCK_UN);
    } else if (ok) {
        ::flock(rw, LOCK_UN);
        ok = AppendChained(file, first);
    }
    if (!ok) {
        error = "the audit log " + shown + " cannot be written: " + std::strerror(errno);
        ::close(rw);
        file = TAuditFile();
        return false;
    }
    return true;
}

void AuditLogEntry(const TLogObj& entry)
{
    TAuditFile& file = Audit();
    if (file.Fd < 0)
        return;
    if (!AppendChained(file, LogCsvRow(entry)) && !file.WriteFailed) {
        file.WriteFailed = true;
        std::fprintf(stderr, "lanternview: the audit log cannot be written: %s\n", std::strerror(errno));
    }
}

void StopAuditLog()
{
    TAuditFile& file = Audit();
    if (file.Fd >= 0)
        ::close(file.Fd);
    file = TAuditFile();
}

qsizetype VerifyAuditLogText(const QByteArray& text, QByteArray& why)
{
    if (text.isEmpty()) {
        why = "the file is empty";
        return 1;
    }
    if (!text.endsWith("\r\n")) {
        why = "the last line is not complete";
        return text.count('\n') + 1;
    }
    QByteArray previous;
    qsizetype number = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf("\r\n", start);
        const QByteArrayView line(text.constData() + start, end - start);
        ++number;
        start = end + 2;
        if (number == 2) {
            if (line != AuditLogHeader) {
                why = "the second line is not the header row";
                return number;
            }
            continue;
        }
        if (number == 1 && !line.startsWith("# Lanternview ")) {
            why = "the first line does not start the audit log";
            return number;
        }
        const qsizetype comma = line.lastIndexOf(',');
        if (comma < 0 || line.size() - comma - 1 != ChainLength || line.contains('\n')) {
            why = "the line has no chain value";
            return number;
        }
        const QByteArray content = line.first(comma).toByteArray();
        if (AuditChainValue(previous, content) != line.sliced(comma + 1)) {
            why = "the chain value does not match the line and the one before it";
            return number;
        }
        previous = line.toByteArray();
    }
    return 0;
}

} // namespace lv
