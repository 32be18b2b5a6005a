#pragma once

#include <QByteArray>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

// Data for the benchmarks, generated in the process: no downloads, and the
// same data on every run (fixed seeds).

namespace lv::bench {

// A host name of two to four labels under a common top-level domain, like the
// entries of public hosts files ("ads-3.tracker7.example.com").
std::string RandomHost(std::mt19937& random);

// Hosts that a block list of count entries holds.
std::vector<std::string> ListedHosts(std::size_t count, unsigned seed = 1);

// A hosts file: a comment header, then one "127.0.0.1 host" line per host,
// with a comment line and a "0.0.0.0" line after every 50 hosts; CR LF ends.
QByteArray HostsFileText(const std::vector<std::string>& hosts);

// Request hosts against a list: a quarter listed, a quarter sub-domains of
// listed hosts, one in eight long (100+ bytes, many labels), the rest
// unlisted.
std::vector<QByteArray> RequestHosts(const std::vector<std::string>& listed, std::size_t count,
                                     unsigned seed = 2);

// Request addresses: scheme, host, a path of a few segments and, for some,
// a query with "&" and quotes that the log page must escape.
std::vector<QByteArray> RequestAddresses(std::size_t count, unsigned seed = 3);

// Bytes the heap holds right now (allocated, not yet freed).
std::size_t HeapBytesInUse();

} // namespace lv::bench
