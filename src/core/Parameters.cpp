/*
 * Splits a command line into entries and looks them up by key. An entry is a name with an optional
 * leading "-", "/" or "\", then optionally ":" or "=" and a value. Look-ups go through findParam,
 * which ignores ASCII case, takes the first match and returns its position counted from 1; the
 * methods that change an entry reuse that position. PgmParams holds the one list built from the
 * process's own arguments, and changes to it are seen by later callers.
 */
#include "core/Parameters.h"

#include "core/Strings.h"

#include <QCoreApplication>

namespace lv {

QList<QByteArray> SplitCommandLine(const QByteArray& commandLine)
{
    QList<QByteArray> args;
    const char* p = commandLine.constData();
    const qsizetype n = commandLine.size();
    auto isBlank = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes and the space separate arguments; a zero byte is left out because it ends
        // the whole line.
        return u >= 1 && u <= 32;
    };
    qsizetype i = 0;
    while (i < n && p[i] != '\0') {
        while (i < n && isBlank(p[i]))
            ++i;
        if (i >= n || p[i] == '\0')
            break;
        QByteArray arg;
        bool quoting = false;
        while (i < n && p[i] != '\0') {
            const char c = p[i];
            if (c == '"') {
                // A doubled quote is one literal quote, inside and outside quoting alike, so "" on
                // its own gives an argument holding one quote character, not an empty one. A
                // single quote only switches quoting: a"b c" becomes the one argument ab c.
                if (i + 1 < n && p[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoting = !quoting;
                    ++i;
                }
                continue;
            }
            if (!quoting && isBlank(c))
                break;
            arg += c;
            ++i;
        }
        args.append(arg);
    }
    return args;
}

// Reads an optional sign, then an optional base prefix, then digits: "-$10" gives -16 and "%101"
// gives 5. On failure value keeps what it held.
bool TryStrToInt32(const QByteArray& text, std::int32_t& value)
{
    if (text.size() >= 256)
        return false;
    const char* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) {
        negative = p[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n) {
        if (p[i] == '%') {
            base = 2;
            ++i;
        } else if (p[i] == '&') {
            base = 8;
            ++i;
        } else if (p[i] == '$' || p[i] == 'x' || p[i] == 'X') {
            base = 16;
            ++i;
        } else if (p[i] == '0' && i + 1 < n && (p[i + 1] == 'x' || p[i + 1] == 'X')) {
            base = 16;
            i += 2;
        }
    }
    // Catches empty text as well as a sign or prefix without digits, such as "0x".
    if (i >= n)
        return false;
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        const char c = p[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        if (digit >= base)
            return false;
        magnitude = magnitude * base + digit;
        // The limit is one above INT32_MAX so that "-2147483648" passes; "2147483648" gets through
        // here and is refused after the sign is applied. Stopping at once also keeps the 64-bit
        // sum from overflowing.
        if (magnitude > std::int64_t(INT32_MAX) + 1)
            return false;
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(result);
    return true;
}

namespace {

bool IsPrefixChar(char c)
{
    return c == '-' || c == '/' || c == '\\';
}

QByteArray PrepareKey(const QByteArray& key)
{
    QByteArray k = key.toUpper(); // QByteArray::toUpper touches only a-z
    if (!k.isEmpty() && IsPrefixChar(k[0]))
        k = DropFirstChar(k);
    return k;
}

// The name part of an entry as SplitEntry cuts it, seen in place.
QByteArrayView EntryName(const QByteArray& entry)
{
    QByteArrayView name(entry);
    if (!name.isEmpty() && IsPrefixChar(name[0]))
        name = name.sliced(1);
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == ':' || name[i] == '=')
            return name.first(i);
    }
    return name;
}

// Whether a name upper-cased as UpperCaseFast does equals wanted. An ASCII
// name (nearly every one) is compared byte by byte without a copy.
bool NameMatches(QByteArrayView name, const QByteArray& wanted)
{
    // Lengths may be compared only once the name is known to be ASCII, because upper-casing other
    // characters can change the number of bytes.
    for (const char c : name) {
        if (static_cast<unsigned char>(c) > 127)
            return UpperCaseFast(name.toByteArray()) == wanted;
    }
    if (name.size() != wanted.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if ((c >= 'a' && c <= 'z' ? char(c - 32) : c) != wanted[i])
            return false;
    }
    return true;
}

} // namespace

TPgmParams::TPgmParams(QList<QByteArray> arguments) : FEntries(std::move(arguments)) {}

TPgmParams TPgmParams::FromProcessArguments(const QStringList& argv)
{
    QList<QByteArray> args;
    // Index 0 is the program itself, so position 1 is the first real argument.
    for (qsizetype i = 1; i < argv.size(); ++i)
        args.append(argv[i].toUtf8());
    return TPgmParams(std::move(args));
}

void TPgmParams::SplitEntry(const QByteArray& entry, QByteArray& name, QByteArray& value)
{
    const QByteArrayView cut = EntryName(entry);
    name = cut.toByteArray();
    // The separator's index in the whole entry, prefix included: "-tab=3" gives 1 + 3 = 4, and the
    // value starts at 5. "-tab=" and "-tab" both give an empty value.
    const qsizetype end = (!entry.isEmpty() && IsPrefixChar(entry[0]) ? 1 : 0) + cut.size();
    value = end < entry.size() ? entry.mid(end + 1) : QByteArray();
}

int TPgmParams::findParam(const QByteArray& key, QByteArray* value) const
{
    if (value)
        value->clear();
    if (key.isEmpty())
        return 0;
    const QByteArray wanted = PrepareKey(key);
    for (qsizetype i = 0; i < FEntries.size(); ++i) {
        const QByteArray& entry = FEntries[i];
        // Slots blanked by deleteParam are skipped; otherwise a key of just "-", whose prepared
        // form is empty, would match them.
        if (entry.isEmpty())
            continue;
        if (!NameMatches(EntryName(entry), wanted))
            continue;
        if (value) {
            QByteArray name;
            SplitEntry(entry, name, *value);
        }
        return static_cast<int>(i + 1);
    }
    return 0;
}

QByteArray TPgmParams::getParamValue(const QByteArray& key) const
{
    QByteArray value;
    findParam(key, &value);
    return value;
}

// Gives -1 when the parameter is missing, 1 when it has no value or the value 1, 0 for the value 0
// and -2 for anything else. The value is read as a number, so "$1" and "01" count as 1 too.
std::int8_t TPgmParams::ParamStatus(const QByteArray& key) const
{
    QByteArray value;
    if (findParam(key, &value) == 0)
        return -1;
    if (value.isEmpty())
        return 1;
    std::int32_t number = 0;
    if (TryStrToInt32(value, number)) {
        if (number == 1)
            return 1;
        if (number == 0)
            return 0;
    }
    return -2;
}

bool TPgmParams::ParamExistsSimpleOrIs1(const QByteArray& key) const
{
    return ParamStatus(key) == 1;
}

void TPgmParams::deleteParam(const QByteArray& key)
{
    // The slot is blanked, not removed, so the positions of other entries stay the same. A later
    // entry of the same name is then the one found.
    if (const int pos = findParam(key))
        FEntries[pos - 1].clear();
}

void TPgmParams::RenameParam(const QByteArray& oldKey, const QByteArray& newKey)
{
    QByteArray value;
    // The entry is rebuilt from newKey as given: "-old:5" renamed to "new" becomes "new=5",
    // without the old prefix and with "=" as separator.
    if (const int pos = findParam(oldKey, &value))
        FEntries[pos - 1] = value.isEmpty() ? newKey : newKey + '=' + value;
}

void TPgmParams::ParamReplaceValue(const QByteArray& key, const QByteArray& value,
                                   bool deleteIfEmpty)
{
    if (deleteIfEmpty && value.isEmpty()) {
        deleteParam(key);
        return;
    }
    // An empty value that is kept leaves the bare key, which ParamStatus reports as 1.
    const QByteArray entry = value.isEmpty() ? key : key + '=' + value;
    if (const int pos = findParam(key))
        FEntries[pos - 1] = entry;
    else
        FEntries.append(entry);
}

void TPgmParams::ParamCopyAs(const QByteArray& key, const QByteArray& newKey, bool deleteIfEmpty)
{
    // A missing key and one without a value both yield an empty value here, so newKey is then
    // deleted or becomes a bare switch, depending on deleteIfEmpty.
    ParamReplaceValue(newKey, getParamValue(key), deleteIfEmpty);
}

TPgmParams& PgmParams()
{
    // Built on the first call and never refreshed, so the QCoreApplication must exist by then for
    // its arguments to be seen.
    static TPgmParams instance = TPgmParams::FromProcessArguments(QCoreApplication::arguments());
    return instance;
}

} // namespace lv
