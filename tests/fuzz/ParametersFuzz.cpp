// The command-line split and the parameter list on any bytes: no argument
// carries a NUL, quoting as documented gives back the arguments it was made
// of, a replaced value reads back, and decimal numbers convert as strtoll says.
#include "FuzzCheck.h"

#include "core/Parameters.h"

#include <cstdlib>
#include <string>

using namespace lv;

namespace {

bool IsBlank(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// An argument written so that SplitCommandLine reads it back: blanks inside
// double quotes, a double quote as two. Arguments with both are left out (a
// quote next to the quoting would read as one literal quote).
bool Quote(const QByteArray& arg, QByteArray& out)
{
    bool blank = false;
    for (const char c : arg)
        blank = blank || IsBlank(c);
    if (arg.isEmpty() || arg.contains('\0') || (blank && arg.contains('"')))
        return false;
    out = blank ? '"' + arg + '"' : QByteArray(arg).replace("\"", "\"\"");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);
    const QList<QByteArray> args = SplitCommandLine(input);
    QList<QByteArray> kept;
    QByteArray line;
    for (const QByteArray& arg : args) {
        LV_FUZZ_CHECK(!arg.contains('\0'));
        QByteArray quoted;
        if (Quote(arg, quoted)) {
            kept << arg;
            line += quoted + ' ';
        }
    }
    LV_FUZZ_CHECK(SplitCommandLine(line) == kept);

    // A value set under a plain name reads back, and deleting removes it.
    // Each check walks the whole list and upper-cases every name on it (most
    // of the fuzzer's names are not ASCII, so each is a Unicode case mapping),
    // so a long list is checked on a spread of eight of its arguments.
    TPgmParams params(args);
    for (qsizetype n = 0; n < args.size(); ++n) {
        if (!fuzz::ReferenceChecked(n, args.size(), 8))
            continue;
        const QByteArray& arg = args[n];
        QByteArray key;
        for (const char c : arg) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                break;
            key += c;
        }
        if (key.isEmpty())
            continue;
        const QByteArray value = "v" + QByteArray::number(key.size());
        params.ParamReplaceValue(key, value, true);
        const int at = params.findParam(key);
        LV_FUZZ_CHECK(at > 0);
        LV_FUZZ_CHECK(params.getParamValue(key.toLower()) == value);
        // Deleting takes the first entry of that name: the next one found
        // lies further on. Deleting them all one by one is quadratic in the
        // list, so that is done on short lists only.
        params.deleteParam(key);
        const int next = params.findParam(key);
        LV_FUZZ_CHECK(next == 0 || next > at);
        if (params.Count() > 64)
            continue;
        for (int guard = params.Count() + 1; guard > 0 && params.findParam(key); --guard)
            params.deleteParam(key);
        LV_FUZZ_CHECK(params.findParam(key) == 0);
    }

    // Decimal numbers against the C library.
    std::int32_t value = 0;
    const bool ok = TryStrToInt32(input, value);
    qsizetype i = 0;
    while (i < input.size() && (input[i] == ' ' || input[i] == '\t'))
        ++i;
    qsizetype digits = i < input.size() && (input[i] == '+' || input[i] == '-') ? i + 1 : i;
    const qsizetype firstDigit = digits;
    while (digits < input.size() && input[digits] >= '0' && input[digits] <= '9')
        ++digits;
    const bool decimal = digits == input.size() && digits > firstDigit && digits - firstDigit <= 18;
    if (decimal && input.size() < 256) {
        const long long expected = std::strtoll(std::string(input.constData() + i, size_t(input.size() - i)).c_str(),
                                                nullptr, 10);
        const bool fits = expected >= INT32_MIN && expected <= INT32_MAX;
        LV_FUZZ_CHECK(ok == fits);
        if (fits)
            LV_FUZZ_CHECK(value == expected);
    }
    return 0;
}
