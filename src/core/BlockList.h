#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <vector>

// The ad blocker's list of refused hosts, read from a hosts-format file
// ("127.0.0.1 ads.host.test" lines), and the decision on a request host.
//
// An entry refuses its host and every sub-domain, so a match is a suffix
// match: the list itself is kept sorted, but a request is answered from a
// hash index built at load time, probed with the host and with each suffix
// that follows one of its dots. That costs a handful of lookups per request
// whatever the list's size, where walking the list costs one comparison per
// entry. The walk stays available (MatchesLinear) as the reference the index
// is checked against.

namespace lv {

struct TWebViewConfigRec;

// Decision on a request, also the Status of a request-log entry.
inline constexpr int BlockStatusPassed = 0;
inline constexpr int BlockStatusBlocked = 2;

// The bytes that start a line naming blocked hosts: "127.0.0.1 " (10) or
// "0.0.0.0 " (8), as published hosts lists write them.
inline constexpr char BlockListLinePrefix[] = "127.0.0.1 ";
inline constexpr char BlockListZeroPrefix[] = "0.0.0.0 ";

// True when entry refuses host: host equals entry, or host ends in "." + entry
// with at least one byte before that dot. Byte-wise and case-sensitive.
bool HostMatches(QByteArrayView host, QByteArrayView entry);

// Sorted string list of lower-case hosts, duplicates ignored, plus the index.
// Entries live in one buffer rather than one string each: a list of a million
// hosts then loads and sits in memory without a million allocations.
class TBlockList {
public:
    // Where one entry's bytes stand in a text buffer.
    struct TEntryRef {
        std::uint32_t Offset;
        std::uint32_t Length;
    };

    TBlockList() = default;
    TBlockList(const TBlockList&) = delete;
    TBlockList& operator=(const TBlockList&) = delete;

    qsizetype Count() const { return qsizetype(FEntries.size()); }
    bool IsEmpty() const { return FEntries.empty(); }
    // The entry at index 0 .. Count()-1, in sorted (byte) order.
    QByteArrayView Entry(qsizetype index) const;
    QByteArray Strings(qsizetype index) const { return Entry(index).toByteArray(); }
    // Index of an entry equal to text, or -1.
    qsizetype IndexOf(QByteArrayView text) const;

    // Adds hosts (taken as given), keeping the list sorted and free of
    // duplicates, and rebuilds the index.
    void AddHosts(const std::vector<QByteArray>& hosts);
    // The same for hosts stored back to back in text, one (offset, length)
    // pair per host.
    void AddHosts(QByteArray&& text, std::vector<TEntryRef>&& refs);

    // True when an entry refuses host (HostMatches), answered from the index.
    bool Matches(QByteArrayView host) const;
    // The same answer by walking the list entry by entry.
    bool MatchesLinear(QByteArrayView host) const;

    // Memory held, for the benchmarks: the entries and the index apart.
    std::size_t ListBytes() const;
    std::size_t IndexBytes() const;

private:
    struct TCandidates;
    bool Probe(std::uint64_t hash, const char* text, std::uint32_t length) const;
    bool ProbeAll(const TCandidates& candidates, const char* hostEnd) const;
    void BuildIndex();

    QByteArray FText;                // the entries' bytes, back to back
    std::vector<TEntryRef> FEntries; // where each entry stands, in list (byte) order
    // Open addressing, power-of-two size: per slot a control byte (0 = empty)
    // and the entry's place in FText.
    std::vector<std::uint8_t> FControl;
    std::vector<TEntryRef> FSlots;
    std::uint64_t FMask = 0;
    std::size_t FMinLength = 1; // shortest and longest entry: other
    std::size_t FMaxLength = 0; // lengths need no probe
    bool FAllInnerDot = true;   // every entry has a dot after its first byte
};

// Reads the hosts of a block-list file into Config.BlockList, creating the
// list or extending the one there. A line that starts with "127.0.0.1 " or
// "0.0.0.0 " names hosts: every blank-separated name up to a "#" (a comment)
// becomes an entry, lower-cased (A-Z), without one final dot and in punycode
// when given in Unicode, provided it has a dot after its first byte and is
// none of the names hosts files carry for the machine itself (localhost,
// localhost.localdomain, local, broadcasthost, ip6-localhost, ip6-loopback,
// 127.0.0.1, ::1, 0.0.0.0, 255.255.255.255). Every other line is ignored; a
// UTF-8 byte-order mark before the first line is skipped. True when Config holds a list afterwards;
// a missing, unreadable or empty file gives false and leaves Config exactly
// as it was (a list loaded before stays).
bool LoadBlockList(TWebViewConfigRec& Config, const QByteArray& FileName);

// Steps after reading the file: the same as LoadBlockList with the file's
// bytes given (an empty text leaves Config as it was and gives false).
bool LoadBlockListText(TWebViewConfigRec& Config, const QByteArray& Text);

// The form of a request host that the list is asked about: one trailing dot
// dropped (the fully qualified form names the same host) and non-ASCII names
// in their IDNA (punycode) form, since block lists hold punycode.
QByteArray NormalizeHostForBlockList(const QByteArray& Host);

// The host decision: BlockStatusPassed when the block list is off or there is
// none (the host is not looked at), else BlockStatusBlocked exactly when an
// entry refuses the host (normalized as above).
int HostDecision(const TWebViewConfigRec& Config, const QByteArray& Host);

} // namespace lv
