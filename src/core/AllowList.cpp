/*
 * Decides whether a host is admitted by a set of listed names. Entries go through the strict
 * normalizer before they are stored, while a queried host is only lower-cased and loses its
 * brackets and one final dot, so it must arrive in punycode. The lookup tries the whole name, then
 * each parent name, so its cost follows the number of dots, not the list's length.
 */
#include "core/AllowList.h"

#include <QUrl>

#include <algorithm>

namespace lv {

QByteArray NormalizeAllowedHost(const QByteArray& text)
{
    QByteArray host = text;
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    if (host.endsWith('.'))
        host.chop(1);
    if (host.isEmpty())
        return {};
    for (const char c : host) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || c == '/' || c == '@' || c == '?' || c == '#' || c == '\\' || c == '%' || u == 127)
            return {};
    }
    // A host with a port, such as example.org:80, comes here too and yields an empty result, being
    // no IPv6 literal.
    if (host.contains(':')) {
        // An IPv6 address, as QUrl writes it.
        const QUrl url(QLatin1String("http://[") + QString::fromLatin1(host) + QLatin1String("]/"),
                       QUrl::StrictMode);
        return url.isValid() ? url.host(QUrl::FullyEncoded).toLatin1() : QByteArray();
    }
    const QByteArray ace = QUrl::toAce(QString::fromUtf8(host), QUrl::AceTransitionalProcessing).toLower();
    if (ace.isEmpty() || ace.startsWith('.') || ace.contains(".."))
        return {};
    return ace;
}

bool TAllowList::Add(const QByteArray& host)
{
    const QByteArray normal = NormalizeAllowedHost(host);
    if (normal.isEmpty())
        return false;
    FHosts.insert(normal);
    return true;
}

bool TAllowList::Allows(const QByteArray& host) const
{
    QByteArray name = host.toLower();
    if (name.startsWith('[') && name.endsWith(']'))
        name = name.mid(1, name.size() - 2);
    if (name.endsWith('.'))
        name.chop(1);
    if (name.isEmpty())
        return false;
    if (FHosts.contains(name))
        return true;
    // An IP address has no names below it.
    if (name.contains(':') || std::all_of(name.cbegin(), name.cend(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
        return false;
    // For a.example.org this tries example.org, then org. The key borrows the bytes of name
    // without a copy, so it must not outlive the lookup.
    for (qsizetype dot = name.indexOf('.'); dot >= 0; dot = name.indexOf('.', dot + 1))
        if (FHosts.contains(QByteArray::fromRawData(name.constData() + dot + 1, name.size() - dot - 1)))
            return true;
    return false;
}

} // namespace lv
