#pragma once

// Shared by the fuzz targets: a property that must hold for every input.
// A broken one prints what was expected and aborts, which libFuzzer records
// as a crash together with the input that caused it.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdio>
#include <cstdlib>

#define LV_FUZZ_CHECK(condition)                                                              \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__,    \
                         #condition);                                                          \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

namespace lv::fuzz {

// The fuzzer's bytes as a byte string (copied: the buffer is not ours).
inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Splits the input at its first NUL: two independent parts (a list and the
// hosts asked about, a text and an endpoint). The second is empty without one.
inline void SplitAtNul(const QByteArray& input, QByteArray& first, QByteArray& second)
{
    const qsizetype nul = input.indexOf('\0');
    first = nul < 0 ? input : input.left(nul);
    second = nul < 0 ? QByteArray() : input.mid(nul + 1);
}

// The walk over a whole list is the reference the index is checked against;
// doing it for every entry of a long list makes a run quadratic, and the
// fuzzer then spends its time in the reference. Long lists are therefore
// checked on an even spread of this many of their entries (or lines).
inline constexpr qsizetype kReferenceChecks = 64;

// Whether item i of n is one of the spread (of at most checks items) that
// gets the reference check.
inline bool ReferenceChecked(qsizetype i, qsizetype n, qsizetype checks = kReferenceChecks)
{
    const qsizetype step = n <= checks ? 1 : (n + checks - 1) / checks;
    return i % step == 0;
}

} // namespace lv::fuzz
