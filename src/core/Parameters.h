#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <cstdint>

namespace lv {

// Splits a raw 8-bit command line: runs of bytes 1..32 separate arguments, a
// double quote toggles quoting (blanks then belong to the argument) and is
// dropped, two adjacent double quotes give one literal quote, a NUL ends the
// line. The result includes the program name as its first element.
QList<QByteArray> SplitCommandLine(const QByteArray& commandLine);

// Whole-string conversion to a 32-bit signed integer: leading blanks or tabs,
// one sign, an optional base prefix (% binary, & octal, $ x X 0x 0X hex).
// False for anything else, an empty digit run, 256 or more characters, or a
// value outside the 32-bit signed range.
bool TryStrToInt32(const QByteArray& text, std::int32_t& value);

// The program's arguments (without the program name), one entry each, text
// unchanged. An entry reads as [prefix -, / or \] name [: or = value]; names
// compare without regard to letter case. Emptied entries are skipped.
class TPgmParams {
public:
    TPgmParams() = default;
    explicit TPgmParams(QList<QByteArray> arguments);

    // argv as Qt gives it (QCoreApplication::arguments()): the first element,
    // the program, is left out.
    static TPgmParams FromProcessArguments(const QStringList& argv);

    // Splits one entry as findParam reads it: one prefix character dropped,
    // name up to the first ':' or '=', value after it (empty without one).
    static void SplitEntry(const QByteArray& entry, QByteArray& name, QByteArray& value);

    // 1-based position of the first entry named key, 0 when none. value, when
    // given, receives that entry's value (empty when nothing matches).
    int findParam(const QByteArray& key, QByteArray* value = nullptr) const;
    QByteArray getParamValue(const QByteArray& key) const;
    bool ParamExistsSimpleOrIs1(const QByteArray& key) const;
    // -1 absent; 1 empty or 1; 0 the value 0; -2 anything else.
    std::int8_t ParamStatus(const QByteArray& key) const;

    void deleteParam(const QByteArray& key);
    void RenameParam(const QByteArray& oldKey, const QByteArray& newKey);
    void ParamReplaceValue(const QByteArray& key, const QByteArray& value, bool deleteIfEmpty);
    void ParamCopyAs(const QByteArray& key, const QByteArray& newKey, bool deleteIfEmpty);

    int Count() const { return static_cast<int>(FEntries.size()); }
    const QByteArray& operator[](int index) const { return FEntries[index]; }
    const QList<QByteArray>& Entries() const { return FEntries; }

private:
    QList<QByteArray> FEntries;
};

// The process-wide parameters, read from QCoreApplication::arguments() on the
// first call and kept until the process ends.
TPgmParams& PgmParams();

} // namespace lv
