#pragma once

#include <QByteArray>
#include <QSet>

// The hosts an administrator lets the browser reach: a listed host and every
// name below it (example.org admits www.example.org, not badexample.org).

namespace lv {

class TAllowList {
public:
    // Adds a host in the form RequestHost gives it (lower case, punycode, an
    // IPv6 address without brackets; one final dot is dropped). False for an
    // empty name or one with characters no host has.
    bool Add(const QByteArray& host);
    // Whether the host (as RequestHost gives it) is listed or lies below a
    // listed name. An empty host is never allowed.
    bool Allows(const QByteArray& host) const;
    qsizetype Count() const { return FHosts.size(); }

private:
    QSet<QByteArray> FHosts;
};

// A host as the list keeps it: lower case, international names in punycode,
// no brackets around an IPv6 address, no final dot. Empty when the text is no
// host name (blanks, a scheme, a path, a port).
QByteArray NormalizeAllowedHost(const QByteArray& text);

} // namespace lv
