#include "core/BlockList.h"

#include "core/Strings.h"
#include "core/Files.h"
#include "core/BrowserConfig.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace lv {

namespace {

// The hash of a host is taken over 8-byte words counted from its END, so that
// the host and every suffix of it share their word boundaries: one pass from
// the right over a request host yields the hash of each suffix on the way.
// The left-over bytes at the front form one short word, zero-padded.

constexpr std::uint64_t HashSeed = 0x243f6a8885a308d3ULL;
constexpr std::uint64_t HashFactor = 0x9e3779b97f4a7c15ULL;
constexpr std::uint64_t Ones = 0x0101010101010101ULL;
constexpr std::uint64_t LowSevenBits = 0x7f7f7f7f7f7f7f7fULL;

inline std::uint64_t Absorb(std::uint64_t h, std::uint64_t word)
{
    return (h ^ word) * HashFactor;
}

// Spreads the state over all bits (the table takes its slot from the low
// bits) and adds the length, which tells a short word from its zero padding.
inline std::uint64_t Finish(std::uint64_t h, std::size_t length)
{
    h ^= length;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// Occupied flag and seven bits of the hash that the slot position does not use.
inline std::uint8_t ControlByte(std::uint64_t hash)
{
    return std::uint8_t(0x80 | (hash >> 57));
}

inline std::uint64_t LoadWord(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN)
        w = __builtin_bswap64(w);
    return w; // p[0] in the lowest byte
}

// The first n (< 8) bytes at p, p[0] in the lowest byte, the rest zero.
inline std::uint64_t LoadShort(const char* p, std::size_t n)
{
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i)
        w |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return w;
}

// 0x80 in every byte of w that is a dot, 0 elsewhere (exact, no borrow).
inline std::uint64_t DotBytes(std::uint64_t w)
{
    const std::uint64_t x = w ^ (Ones * '.');
    return ~(((x & LowSevenBits) + LowSevenBits) | x | LowSevenBits);
}

// Non-zero when a byte of w is 32 or less (a blank, a control byte or a line
// end); the lowest flagged byte is exact.
inline std::uint64_t BytesBelow33(std::uint64_t w)
{
    return (w - Ones * 33) & ~w & (Ones * 0x80);
}

// Non-zero when a byte of w is an ASCII upper-case letter.
inline std::uint64_t UpperCaseBytes(std::uint64_t w)
{
    const std::uint64_t low = w & LowSevenBits;
    return ((Ones * (127 + 'Z' + 1) - low) & ~w & (low + Ones * (127 - ('A' - 1)))) & (Ones * 0x80);
}

// 0x80 in every byte of w that equals c, 0 elsewhere (exact, no borrow).
inline std::uint64_t BytesEqual(std::uint64_t w, char c)
{
    const std::uint64_t x = w ^ (Ones * static_cast<unsigned char>(c));
    return ~(((x & LowSevenBits) + LowSevenBits) | x | LowSevenBits);
}

// Names every hosts file carries for the machine itself, and the loopback,
// unspecified and broadcast addresses: never entries, or a list that maps
// "127.0.0.1 127.0.0.1" would refuse every loopback page.
bool IsHousekeepingName(QByteArrayView name)
{
    static constexpr QByteArrayView Names[] = {
        "localhost", "localhost.localdomain", "local", "broadcasthost", "ip6-localhost",
        "ip6-loopback", "127.0.0.1", "::1", "0.0.0.0", "255.255.255.255"};
    for (const QByteArrayView n : Names)
        if (n.size() == name.size() && n == name)
            return true;
    return false;
}

// Length of the address that starts a host line ("127.0.0.1 " or
// "0.0.0.0 ", blank included), or 0 for any other line.
qsizetype HostLinePrefixLength(const char* p, const char* end)
{
    const QByteArrayView rest(p, end - p);
    if (rest.startsWith(QByteArrayView(BlockListLinePrefix, 10)))
        return 10;
    if (rest.startsWith(QByteArrayView(BlockListZeroPrefix, 8)))
        return 8;
    return 0;
}

std::uint64_t HostHash(const char* p, std::size_t n)
{
    std::uint64_t h = HashSeed;
    std::size_t pos = n;
    for (; pos >= 8; pos -= 8)
        h = Absorb(h, LoadWord(p + pos - 8));
    if (pos > 0)
        h = Absorb(h, LoadShort(p, pos));
    return Finish(h, n);
}

// Sorting compares the first eight bytes as one number; most hosts differ
// there, so few comparisons reach the text.
struct TSortRec {
    std::uint64_t Key;
    std::uint32_t Offset;
    std::uint32_t Length;
};

std::uint64_t SortKey(const char* p, std::uint32_t n)
{
    std::uint64_t key = 0;
    const std::uint32_t m = n < 8 ? n : 8;
    for (std::uint32_t i = 0; i < m; ++i)
        key |= std::uint64_t(static_cast<unsigned char>(p[i])) << (56 - 8 * i);
    return key;
}

// Byte order, shorter first on a common prefix. With equal keys a text of at
// most eight bytes is a prefix of the other (the key pads with zero bytes).
int CompareRec(const TSortRec& a, const TSortRec& b, const char* text)
{
    if (a.Key != b.Key)
        return a.Key < b.Key ? -1 : 1;
    if (a.Length > 8 && b.Length > 8) {
        const std::uint32_t n = std::min(a.Length, b.Length) - 8;
        const int c = std::memcmp(text + a.Offset + 8, text + b.Offset + 8, n);
        if (c != 0)
            return c;
    }
    return a.Length == b.Length ? 0 : (a.Length < b.Length ? -1 : 1);
}

// Sorts by the key's upper 44 bits with a radix sort (a list of a hundred
// thousand hosts sorts in a fraction of the time comparisons take), then
// orders each run that shares those bits by comparison.
void SortRecs(std::vector<TSortRec>& recs, const char* text)
{
    constexpr int DigitBits = 11;
    constexpr int Digits = 4;
    constexpr int LowestShift = 64 - DigitBits * Digits;
    constexpr std::size_t Buckets = std::size_t(1) << DigitBits;
    const auto less = [text](const TSortRec& a, const TSortRec& b) { return CompareRec(a, b, text) < 0; };
    // A short list (a user's own few hosts) sorts faster by comparison than
    // the radix passes clear and sum their counters. Both give one order:
    // the key is the leading bytes, so it orders as the comparison does.
    if (recs.size() < Buckets) {
        std::sort(recs.begin(), recs.end(), less);
        return;
    }
    std::vector<std::size_t> count(Buckets * Digits);
    for (const TSortRec& r : recs)
        for (int d = 0; d < Digits; ++d)
            ++count[d * Buckets + ((r.Key >> (LowestShift + d * DigitBits)) & (Buckets - 1))];
    std::vector<TSortRec> buffer(recs.size());
    for (int d = 0; d < Digits; ++d) {
        std::size_t* c = &count[d * Buckets];
        const int shift = LowestShift + d * DigitBits;
        // A digit that all keys share changes nothing.
        if (c[(recs.front().Key >> shift) & (Buckets - 1)] == recs.size())
            continue;
        std::size_t sum = 0;
        for (std::size_t i = 0; i < Buckets; ++i) {
            const std::size_t n = c[i];
            c[i] = sum;
            sum += n;
        }
        for (const TSortRec& r : recs)
            buffer[c[(r.Key >> shift) & (Buckets - 1)]++] = r;
        recs.swap(buffer);
    }
    for (std::size_t i = 0; i < recs.size();) {
        std::size_t j = i + 1;
        while (j < recs.size() && (recs[j].Key >> LowestShift) == (recs[i].Key >> LowestShift))
            ++j;
        if (j - i > 1)
            std::sort(recs.begin() + std::ptrdiff_t(i), recs.begin() + std::ptrdiff_t(j), less);
        i = j;
    }
}

} // namespace

bool HostMatches(QByteArrayView host, QByteArrayView entry)
{
    const qsizetype h = host.size();
    const qsizetype e = entry.size();
    if (h < e)
        return false;
    if (h <= e + 1)
        return h == e && (e == 0 || std::memcmp(host.data(), entry.data(), size_t(e)) == 0);
    return host[h - e - 1] == '.'
        && (e == 0 || std::memcmp(host.data() + (h - e), entry.data(), size_t(e)) == 0);
}

QByteArrayView TBlockList::Entry(qsizetype index) const
{
    const TEntryRef& r = FEntries[size_t(index)];
    return QByteArrayView(FText.constData() + r.Offset, qsizetype(r.Length));
}

qsizetype TBlockList::IndexOf(QByteArrayView text) const
{
    const char* base = FText.constData();
    const auto less = [&](const TEntryRef& r, QByteArrayView t) {
        const size_t n = std::min<size_t>(r.Length, size_t(t.size()));
        const int c = n ? std::memcmp(base + r.Offset, t.data(), n) : 0;
        return c < 0 || (c == 0 && size_t(r.Length) < size_t(t.size()));
    };
    const auto it = std::lower_bound(FEntries.begin(), FEntries.end(), text, less);
    if (it == FEntries.end() || it->Length != size_t(text.size()))
        return -1;
    if (it->Length && std::memcmp(base + it->Offset, text.data(), it->Length) != 0)
        return -1;
    return qsizetype(it - FEntries.begin());
}

void TBlockList::AddHosts(const std::vector<QByteArray>& hosts)
{
    QByteArray text;
    std::vector<TEntryRef> refs;
    qsizetype total = 0;
    for (const QByteArray& h : hosts)
        total += h.size();
    text.reserve(total);
    refs.reserve(hosts.size());
    for (const QByteArray& h : hosts) {
        refs.push_back({std::uint32_t(text.size()), std::uint32_t(h.size())});
        text.append(h);
    }
    AddHosts(std::move(text), std::move(refs));
}

void TBlockList::AddHosts(QByteArray&& text, std::vector<TEntryRef>&& refs)
{
    if (refs.empty())
        return;
    // Old and new entries are sorted together in one buffer; duplicates
    // (within the new hosts or against the list) then sit side by side.
    QByteArray all;
    if (FText.isEmpty()) {
        all = std::move(text);
    } else {
        all.reserve(FText.size() + text.size());
        all.append(FText);
        all.append(text);
        const std::uint32_t shift = std::uint32_t(FText.size());
        for (TEntryRef& r : refs)
            r.Offset += shift;
        text.clear();
    }
    const char* base = all.constData();
    std::vector<TSortRec> recs;
    recs.reserve(FEntries.size() + refs.size());
    for (const TEntryRef& r : FEntries)
        recs.push_back({SortKey(base + r.Offset, r.Length), r.Offset, r.Length});
    for (const TEntryRef& r : refs)
        recs.push_back({SortKey(base + r.Offset, r.Length), r.Offset, r.Length});
    std::vector<TEntryRef>().swap(refs);
    SortRecs(recs, base);

    size_t keptBytes = 0;
    size_t kept = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
        if (i > 0 && CompareRec(recs[i - 1], recs[i], base) == 0)
            continue;
        keptBytes += recs[i].Length;
        recs[kept++] = recs[i];
    }
    recs.resize(kept);
    std::vector<TEntryRef> entries;
    entries.reserve(kept);
    if (qsizetype(keptBytes) >= all.size() - all.size() / 4) {
        // The entries stay where they are; only the order is the list's.
        for (const TSortRec& r : recs)
            entries.push_back({r.Offset, r.Length});
        FText = std::move(all);
    } else {
        // Many duplicates (a file loaded twice): their bytes are dropped.
        QByteArray newText;
        newText.reserve(qsizetype(keptBytes));
        for (const TSortRec& r : recs) {
            entries.push_back({std::uint32_t(newText.size()), r.Length});
            newText.append(base + r.Offset, qsizetype(r.Length));
        }
        FText = std::move(newText);
    }
    FEntries = std::move(entries);
    BuildIndex();
}

void TBlockList::BuildIndex()
{
    // At most half full, so a probe for an unlisted suffix ends after about
    // 2.5 slots. A slot is one control byte (occupied flag and 7 bits of the
    // hash, so that 127 of 128 foreign slots are passed over without looking
    // at an entry) and where the entry's bytes stand, so that a hit reads the
    // text without a detour through the list: 18 to 36 bytes per entry.
    size_t capacity = 16;
    while (capacity < 2 * FEntries.size())
        capacity *= 2;
    std::vector<std::uint8_t>(capacity, 0).swap(FControl);
    std::vector<TEntryRef>(capacity, TEntryRef{0, 0}).swap(FSlots);
    FMask = capacity - 1;
    FMinLength = FEntries.empty() ? 1 : SIZE_MAX;
    FMaxLength = 0;
    FAllInnerDot = true;
    const char* base = FText.constData();
    // Hashes first, then the slots, each fetched a few entries ahead: the
    // table is too large for the cache, and the misses overlap this way.
    std::vector<std::uint64_t> hashes(FEntries.size());
    constexpr size_t Ahead = 16;
    for (size_t i = 0; i < FEntries.size(); ++i) {
        if (i + Ahead < FEntries.size())
            __builtin_prefetch(base + FEntries[i + Ahead].Offset);
        const TEntryRef& r = FEntries[i];
        const char* text = base + r.Offset;
        hashes[i] = HostHash(text, r.Length);
        FMinLength = std::min<std::size_t>(FMinLength, r.Length);
        FMaxLength = std::max<std::size_t>(FMaxLength, r.Length);
        if (FAllInnerDot) {
            std::uint32_t dot = 1;
            while (dot < r.Length && text[dot] != '.')
                ++dot;
            FAllInnerDot = dot < r.Length;
        }
    }
    for (size_t i = 0; i < hashes.size(); ++i) {
        if (i + Ahead < hashes.size()) {
            __builtin_prefetch(&FControl[hashes[i + Ahead] & FMask], 1);
            __builtin_prefetch(&FSlots[hashes[i + Ahead] & FMask], 1);
        }
        const std::uint64_t h = hashes[i];
        size_t pos = size_t(h & FMask);
        while (FControl[pos] != 0)
            pos = (pos + 1) & FMask;
        FControl[pos] = ControlByte(h);
        FSlots[pos] = FEntries[i];
    }
}

bool TBlockList::Probe(std::uint64_t hash, const char* text, std::uint32_t length) const
{
    const std::uint8_t control = ControlByte(hash);
    const char* base = FText.constData();
    for (size_t pos = size_t(hash & FMask);; pos = (pos + 1) & FMask) {
        const std::uint8_t c = FControl[pos];
        if (c == 0)
            return false;
        if (c == control) {
            const TEntryRef r = FSlots[pos];
            if (r.Length == length && (length == 0 || std::memcmp(base + r.Offset, text, length) == 0))
                return true;
        }
    }
}

// What the index is asked about one host: the host itself and suffixes.
struct TBlockList::TCandidates {
    static constexpr int Max = 16;
    std::uint64_t Hash[Max];
    std::uint32_t Length[Max];
    int Count = 0;
};

bool TBlockList::ProbeAll(const TCandidates& c, const char* hostEnd) const
{
    for (int i = 0; i < c.Count; ++i)
        if (Probe(c.Hash[i], hostEnd - c.Length[i], c.Length[i]))
            return true;
    return false;
}

bool TBlockList::Matches(QByteArrayView host) const
{
    if (FEntries.empty())
        return false;
    // An entry matches the whole host or the suffix after a dot that has at
    // least one byte before it (HostMatches). Going over the host's words from
    // the right, a dot at byte k of the current word starts a suffix made of
    // the word's bytes after k (a short word) and the words already absorbed.
    // The hashes are gathered first and their slots fetched together, so that
    // with a large list the cache misses of the probes overlap.
    //
    // Skipped without a probe: suffixes longer or shorter than every entry
    // (so a long host costs no more than a short one), and, when every entry
    // has a dot after its first byte as a file's entries do, parts without
    // such a dot (the top-level domain).
    const char* p = host.data();
    const char* const end = p + host.size();
    const std::size_t n = std::size_t(host.size());
    constexpr std::size_t None = SIZE_MAX;
    std::size_t rightDot = None; // rightmost dot of the host
    TCandidates c;
    bool found = false;
    const auto add = [&](std::uint64_t h, std::size_t length) {
        if (length < FMinLength || length > FMaxLength)
            return;
        if (FAllInnerDot) {
            // The suffix starts at n - length; it needs a dot at its second byte or later.
            if (rightDot == None || rightDot < n - length + 1)
                return;
        }
        const std::uint64_t hash = Finish(h, length);
        __builtin_prefetch(&FControl[hash & FMask]);
        c.Hash[c.Count] = hash;
        c.Length[c.Count] = std::uint32_t(length);
        if (++c.Count == TCandidates::Max) {
            found = found || ProbeAll(c, end);
            c.Count = 0;
        }
    };
    std::uint64_t h = HashSeed;
    std::size_t pos = n; // bytes [pos, n) are absorbed
    for (; pos >= 8 && n - pos <= FMaxLength; pos -= 8) {
        const std::uint64_t w = LoadWord(p + pos - 8);
        std::uint64_t dots = DotBytes(w);
        if (dots != 0 && rightDot == None)
            rightDot = pos - 8 + (63 - unsigned(__builtin_clzll(dots))) / 8;
        for (; dots != 0; dots &= dots - 1) {
            const std::size_t d = pos - 8 + (unsigned(__builtin_ctzll(dots)) >> 3);
            if (d > 0)
                add(d + 1 == pos ? h : Absorb(h, w >> (8 * (d + 8 - pos + 1))), n - d - 1);
        }
        h = Absorb(h, w);
    }
    if (pos < 8 && n - pos <= FMaxLength) {
        const std::uint64_t w = LoadShort(p, pos);
        if (rightDot == None)
            for (std::size_t d = pos; d-- > 0 && rightDot == None;)
                if (p[d] == '.')
                    rightDot = d;
        for (std::size_t d = 1; d < pos; ++d)
            if (p[d] == '.')
                add(d + 1 == pos ? h : Absorb(h, w >> (8 * (d + 1))), n - d - 1);
        add(pos > 0 ? Absorb(h, w) : h, n);
    }
    return found || ProbeAll(c, end);
}

bool TBlockList::MatchesLinear(QByteArrayView host) const
{
    const char* base = FText.constData();
    for (const TEntryRef& r : FEntries)
        if (HostMatches(host, QByteArrayView(base + r.Offset, qsizetype(r.Length))))
            return true;
    return false;
}

std::size_t TBlockList::ListBytes() const
{
    return size_t(FText.capacity()) + FEntries.capacity() * sizeof(TEntryRef);
}

std::size_t TBlockList::IndexBytes() const
{
    return FControl.capacity() + FSlots.capacity() * sizeof(TEntryRef);
}

bool LoadBlockListText(TWebViewConfigRec& Config, const QByteArray& Text)
{
    if (Text.isEmpty())
        return false;
    QByteArray hosts;
    std::vector<TBlockList::TEntryRef> refs;
    const auto take = [&](const char* host, qsizetype length) {
        if (hosts.isEmpty()) {
            // Bounds, not estimates: a host line has at least 11 bytes and its
            // line end; reserve that is never touched costs no memory.
            hosts.reserve(Text.size());
            refs.reserve(size_t(Text.size()) / 12 + 1);
        }
        refs.push_back({std::uint32_t(hosts.size()), std::uint32_t(length)});
        hosts.append(host, length);
    };
    // Every host named on a line, up to a comment: lower-cased, one final dot
    // dropped and in punycode, as request hosts are asked about.
    const auto takeAll = [&](const char* from, const char* to) {
        for (const char* q = from; q < to && *q != '#';) {
            while (q < to && static_cast<unsigned char>(*q) <= 32)
                ++q;
            const char* const start = q;
            while (q < to && static_cast<unsigned char>(*q) > 32 && *q != '#')
                ++q;
            if (q == start)
                continue;
            QByteArray name(start, q - start);
            LowerCaseAsciiInPlace(name);
            name = NormalizeHostForBlockList(name);
            if (name.indexOf('.', 1) > 0 && !IsHousekeepingName(name))
                take(name.constData(), name.size());
        }
    };
    const char* p = Text.constData();
    const char* const end = p + Text.size();
    // A byte-order mark is no part of the first line.
    if (Text.startsWith("\xEF\xBB\xBF"))
        p += 3;
    while (p < end) {
        const char* eol = p;
        // The prefix test needs no line end: a shorter line ends in CR or LF,
        // which the prefixes do not contain.
        const qsizetype prefix = HostLinePrefixLength(p, end);
        if (prefix == 0) {
            while (eol < end && *eol != '\n' && *eol != '\r')
                ++eol;
        } else {
            // One pass finds the line end, the first dot after the host's
            // first byte, and whether the line is one plain lower-case ASCII
            // host without a comment; nearly every line of a real list is.
            const char* const host = p + prefix;
            const char* dot = nullptr;
            bool plain = true;
            // Eight bytes at a time while there is no blank or line end.
            for (eol = host; end - eol >= 8; eol += 8) {
                const std::uint64_t w = LoadWord(eol);
                if (BytesBelow33(w))
                    break;
                plain = plain && !UpperCaseBytes(w) && !BytesEqual(w, '#') && !(w & (Ones * 0x80));
                if (!dot) {
                    const std::uint64_t dots = DotBytes(w) & (eol == host ? ~std::uint64_t(0xff) : ~std::uint64_t(0));
                    if (dots)
                        dot = eol + (__builtin_ctzll(dots) >> 3);
                }
            }
            for (; eol < end; ++eol) {
                const unsigned char c = static_cast<unsigned char>(*eol);
                if (c <= 32) {
                    if (c == '\n' || c == '\r')
                        break;
                    plain = false;
                } else if (c == '.') {
                    if (!dot && eol > host)
                        dot = eol;
                } else if ((c >= 'A' && c <= 'Z') || c == '#' || c > 127) {
                    plain = false;
                }
            }
            if (plain && (!dot || (eol[-1] != '.' && !IsHousekeepingName(QByteArrayView(host, eol - host))))) {
                if (dot)
                    take(host, eol - host);
            } else {
                takeAll(host, eol);
            }
        }
        // CR LF ends one line, not two; the empty line between is ignored.
        p = eol < end ? eol + 1 : end;
    }
    if (refs.empty())
        return Config.BlockList != nullptr;
    // Gives the unused reserve back; a large block shrinks in place.
    hosts.squeeze();
    if (!Config.BlockList)
        Config.BlockList = std::make_unique<TBlockList>();
    Config.BlockList->AddHosts(std::move(hosts), std::move(refs));
    return true;
}

bool LoadBlockList(TWebViewConfigRec& Config, const QByteArray& FileName)
{
    // A missing or unreadable file reads as empty, which leaves Config as it was.
    QByteArray text;
    ReadFileToString(DecodeUtf8(FileName), text);
    return LoadBlockListText(Config, text);
}

QByteArray NormalizeHostForBlockList(const QByteArray& Host)
{
    QByteArray host = Host;
    if (host.endsWith('.'))
        host.chop(1);
    for (char c : host) {
        if (static_cast<unsigned char>(c) > 127) {
            const QByteArray ace = QUrl::toAce(DecodeUtf8(host));
            if (!ace.isEmpty())
                return ace;
            break;
        }
    }
    return host;
}

int HostDecision(const TWebViewConfigRec& Config, const QByteArray& Host)
{
    const TBlockList* block = Config.AdBlockEnabled ? Config.BlockList.get() : nullptr;
    if (!block)
        return BlockStatusPassed;
    // Every request comes through here: the usual ASCII host without a final
    // dot is looked up as it is, without a copy.
    QByteArrayView host = Host;
    unsigned char bits = 0;
    for (char c : host)
        bits |= static_cast<unsigned char>(c);
    if (bits <= 127) {
        if (host.endsWith('.'))
            host.chop(1);
        return block->Matches(host) ? BlockStatusBlocked : BlockStatusPassed;
    }
    return block->Matches(NormalizeHostForBlockList(Host)) ? BlockStatusBlocked : BlockStatusPassed;
}

} // namespace lv
