#pragma once

#include "core/Files.h"

#include <QByteArray>
#include <QtGlobal>

// Classification of a typed text as an address: what kind of thing it names
// and the address the browser is to open for it. Touches nothing outside.

namespace lv {

// One classification. The caller sets Input; ClassifyAddress fills the rest.
// Kinds: 0 not classified, 1 not an address, 2 empty, 3 too long, 4 control
// byte, 5 known scheme, 6 host completed with http(s)://, 7 drive path (in
// the POSIX style also a local path starting with a single "/" or with "~/",
// blanks included), 8 network path, 9 search text. "file:" addresses are
// kind 5 and http(s) addresses keep their kind 5 with blanks, which become
// "%20".
struct TParsedURI {
    QByteArray Input;
    QByteArray Address;
    qint32 Kind = 0;
};

// The longest trimmed text that is classified.
inline constexpr qsizetype MaxAddressLength = 16384;

void ClassifyAddress(TParsedURI& uri, TPathStyle style);

// Four dot-separated decimal fields of at most three digits and value 255,
// after trimming bytes <= 32. Without allowLeadingZeros a field like "01" is
// refused.
bool IsIPv4Address(const QByteArray& text, bool allowLeadingZeros);

} // namespace lv
