/*
 * Generates the benchmarks' input from seeded random numbers and reads the size of the heap.
 * Random labels make up host names, and the lists, hosts-file text, request hosts and addresses
 * are built on those. No generator is shared: each function that takes a seed starts its own, so
 * its result depends on its arguments and not on the order of calls. Within a function every draw
 * moves the sequence on, so adding or reordering one changes the data after it.
 */
#include "BenchData.h"

#include <malloc.h>

namespace lv::bench {

namespace {

// Both lengths are inclusive, and maxLen must not be below minLen.
std::string Label(std::mt19937& random, int minLen, int maxLen)
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const int len = minLen + int(random() % unsigned(maxLen - minLen + 1));
    std::string s;
    s.reserve(size_t(len));
    for (int i = 0; i < len; ++i)
        s += chars[random() % (sizeof(chars) - 1)];
    // The hyphen replaces a middle character, never the first or last: at length 5 it lands on
    // index 2. Labels of up to 4 characters skip the second draw altogether.
    if (len > 4 && random() % 4 == 0)
        s[size_t(len / 2)] = '-';
    return s;
}

const char* const TopLevel[] = {"com", "net", "org", "de", "io", "info", "co.uk", "ru", "xyz", "test"};

} // namespace

std::string RandomHost(std::mt19937& random)
{
    std::string host = Label(random, 2, 12);
    // Appended piece by piece: "." + label trips a false -Wrestrict of GCC 12.
    for (int n = int(random() % 3); n > 0; --n) {
        host += '.';
        host += Label(random, 2, 10);
    }
    host += '.';
    host += TopLevel[random() % (sizeof(TopLevel) / sizeof(*TopLevel))];
    return host;
}

// With the same seed a shorter list is the start of a longer one. Duplicates are not removed.
std::vector<std::string> ListedHosts(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::string> hosts;
    hosts.reserve(count);
    for (size_t i = 0; i < count; ++i)
        hosts.push_back(RandomHost(random));
    return hosts;
}

QByteArray HostsFileText(const std::vector<std::string>& hosts)
{
    QByteArray text;
    text.reserve(qsizetype(hosts.size() * 40 + 1024));
    text += "# Generated block list\r\n# 127.0.0.1 commented.out.test\r\n\r\n"
            "127.0.0.1 localhost\r\n::1 localhost\r\n\r\n";
    for (size_t i = 0; i < hosts.size(); ++i) {
        // True for i = 0 as well, so a section opens before the first host: 120 hosts give
        // sections at 0, 50 and 100, and three extra entries.
        if (i % 50 == 0) {
            text += "\r\n# section ";
            text += QByteArray::number(qulonglong(i / 50));
            text += "\r\n0.0.0.0 zero";
            text += QByteArray::number(qulonglong(i));
            text += ".example.test\r\n";
        }
        text += "127.0.0.1 ";
        text.append(hosts[i].data(), qsizetype(hosts[i].size()));
        text += "\r\n";
    }
    return text;
}

std::vector<QByteArray> RequestHosts(const std::vector<std::string>& listed, std::size_t count,
                                     unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<QByteArray> hosts;
    hosts.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // listed must not be empty, as its size is the divisor. The draw is made for every i, even
        // where the host goes unused.
        const std::string& some = listed[random() % listed.size()];
        std::string host;
        // The kind follows from the position, not from chance: 1,024 hosts give 256 listed, 256
        // sub-domains, 128 long and 384 unlisted.
        switch (i % 8) {
        case 0:
        case 1:
            host = some;
            break;
        case 2:
        case 3:
            host = Label(random, 1, 8);
            host += '.';
            host += some;
            break;
        case 4:
            // Long: a CDN-style host of many labels.
            host = Label(random, 8, 16);
            // Stops at 100 to 114 bytes, so 112 to 126 with the suffix.
            while (host.size() < 100) {
                host += '.';
                host += Label(random, 6, 14);
            }
            host += ".example.com";
            break;
        default:
            // Unlisted: no listed host ends in ".example", so no short parent
            // domain of a large list blocks it by chance.
            host = RandomHost(random);
            host += ".example";
            break;
        }
        hosts.push_back(QByteArray::fromStdString(host));
    }
    return hosts;
}

std::vector<QByteArray> RequestAddresses(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<QByteArray> uris;
    uris.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string uri = random() % 5 ? "https://" : "http://";
        uri += RandomHost(random);
        for (int n = 1 + int(random() % 4); n > 0; --n) {
            uri += '/';
            uri += Label(random, 3, 12);
        }
        if (random() % 3 == 0) {
            uri += "?id=";
            uri += Label(random, 4, 10);
            uri += "&q=\"";
            uri += Label(random, 2, 6);
            uri += "\"&v=<1>";
        }
        uris.push_back(QByteArray::fromStdString(uri));
    }
    return uris;
}

std::size_t HeapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps on their own are not part of uordblks, so hblkhd is added.
    return info.uordblks + info.hblkhd;
}

} // namespace lv::bench
