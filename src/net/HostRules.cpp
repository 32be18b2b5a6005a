/*
 * Turns resolver rules into a list and uses it to map a host and port to the place to connect to,
 * and edits a text of engine switches without losing its quoting. Rules go from Parse to Apply,
 * which tests their patterns with MatchesWildcard. The switch functions build on SplitSwitches,
 * which gives unquoted values to compare and byte ranges to copy; a range fits only the text that
 * was split.
 */
#include "net/HostRules.h"

namespace lv::net {

namespace {

// Only A to Z change, whatever the locale; other bytes stay as they are.
QByteArray LowerAscii(QByteArrayView text)
{
    QByteArray result = text.toByteArray();
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return result;
}

// "host", "host:port", "[v6]" or "[v6]:port"; false when it does not parse.
bool ParseHostPort(QByteArrayView text, QByteArray& host, quint16& port)
{
    // Stays 0 when no port is written, which Apply reads as keeping the requested port.
    port = 0;
    if (text.isEmpty())
        return false;
    QByteArrayView portText;
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        if (close < 0)
            return false;
        host = text.sliced(1, close - 1).toByteArray();
        const QByteArrayView rest = text.sliced(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(':'))
                return false;
            portText = rest.sliced(1);
        }
    } else {
        // One colon separates host and port. With several, as in "::1", the whole text is the host
        // and there is no port.
        const qsizetype colon = text.lastIndexOf(':');
        if (colon >= 0 && text.indexOf(':') == colon) {
            host = text.first(colon).toByteArray();
            portText = text.sliced(colon + 1);
        } else {
            host = text.toByteArray();
        }
    }
    if (host.isEmpty())
        return false;
    // Null means that no port was written. "host:" leaves an empty view that is not null, so it
    // fails the conversion and is refused.
    if (!portText.isNull()) {
        bool ok = false;
        const uint value = portText.toByteArray().toUInt(&ok);
        if (!ok || value == 0 || value > 65535)
            return false;
        port = quint16(value);
    }
    return true;
}

} // namespace

bool MatchesWildcard(QByteArrayView pattern, QByteArrayView text)
{
    // Iterative glob with one back-tracking point for the last star.
    qsizetype p = 0, t = 0, star = -1, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star >= 0) {
            // On a mismatch the last star takes one more byte and the rest of the pattern is tried
            // again. "*.b" on "a.b.b" matches ".b" at offset 1, has text left over, and succeeds
            // at offset 3.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

THostResolverRules THostResolverRules::Parse(QByteArrayView text)
{
    THostResolverRules rules;
    for (const QByteArray& part : text.toByteArray().split(',')) {
        const QList<QByteArray> words = part.simplified().split(' ');
        if (words.isEmpty())
            continue;
        const QByteArray verb = LowerAscii(words[0]);
        TRule rule;
        if (verb == "map" && words.size() == 3) {
            // Lower-cased because MatchesWildcard compares bytes; Apply lowers the host to fit.
            rule.Pattern = LowerAscii(words[1]);
            if (words[2] == "~NOTFOUND")
                rule.NotFound = true;
            else if (!ParseHostPort(words[2], rule.Host, rule.Port))
                continue;
        } else if (verb == "exclude" && words.size() == 2) {
            rule.Exclude = true;
            rule.Pattern = LowerAscii(words[1]);
        } else {
            continue;
        }
        rules.FRules.append(rule);
    }
    return rules;
}

THostResolverRules::TTarget THostResolverRules::Apply(const QByteArray& host, quint16 port) const
{
    TTarget target;
    target.Host = host;
    target.Port = port;
    const QByteArray lower = LowerAscii(host);
    const QByteArray withPort = lower + ':' + QByteArray::number(port);
    auto matches = [&](const TRule& rule) {
        return MatchesWildcard(rule.Pattern, lower) || MatchesWildcard(rule.Pattern, withPort);
    };
    for (const TRule& rule : FRules)
        if (rule.Exclude && matches(rule))
            return target;
    for (const TRule& rule : FRules) {
        if (rule.Exclude || !matches(rule))
            continue;
        if (rule.NotFound) {
            target.NotFound = true;
            return target;
        }
        target.Host = rule.Host;
        if (rule.Port != 0)
            target.Port = rule.Port;
        return target;
    }
    return target;
}

QList<TSwitchToken> SplitSwitches(QByteArrayView text)
{
    QList<TSwitchToken> tokens;
    TSwitchToken current;
    bool inToken = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inToken) {
            if (c == ' ')
                continue;
            inToken = true;
            current = {};
            current.Start = i;
        }
        // Quotes may open inside a token: --a="b c" gives the value --a=b c with Length 9, quotes
        // counted.
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            current.Length = i - current.Start;
            tokens.append(current);
            inToken = false;
        } else {
            current.Value += c;
        }
    }
    // The last token has no blank after it; an unclosed quote also runs to the end of the text.
    if (inToken) {
        current.Length = text.size() - current.Start;
        tokens.append(current);
    }
    return tokens;
}

QByteArray HostResolverRulesSwitch(QByteArrayView text)
{
    static const QByteArray name = "--host-resolver-rules=";
    QByteArray value;
    for (const TSwitchToken& token : SplitSwitches(text))
        if (token.Value.startsWith(name))
            value = token.Value.mid(name.size());
    return value;
}

QByteArray WithoutProxySwitches(QByteArrayView text)
{
    static const QByteArray names[] = {"--proxy-server", "--no-proxy-server", "--proxy-pac-url",
                                       "--proxy-auto-detect", "--proxy-bypass-list"};
    QByteArray result;
    for (const TSwitchToken& token : SplitSwitches(text)) {
        bool drop = false;
        // The name must be whole or followed by "=", so longer switch names that merely begin
        // alike are kept.
        for (const QByteArray& name : names)
            if (token.Value == name || token.Value.startsWith(name + '='))
                drop = true;
        if (drop)
            continue;
        if (!result.isEmpty())
            result += ' ';
        // Copies the original bytes, not Value, so that quoted blanks survive the next split.
        result += text.sliced(token.Start, token.Length);
    }
    return result;
}

QByteArray SwitchesBehindGuard(QByteArrayView text)
{
    static const QByteArray rulesName = "--host-resolver-rules=";
    const QByteArray withoutProxies = WithoutProxySwitches(text);
    const QByteArray rules = HostResolverRulesSwitch(withoutProxies);
    // Tracked apart from the value, since a switch with an empty value looks like none in rules.
    bool hasRules = false;
    QByteArray result;
    for (const TSwitchToken& token : SplitSwitches(withoutProxies)) {
        if (token.Value.startsWith(rulesName)) {
            hasRules = true;
            continue;
        }
        if (!result.isEmpty())
            result += ' ';
        result += QByteArrayView(withoutProxies).sliced(token.Start, token.Length);
    }
    if (hasRules) {
        if (!result.isEmpty())
            result += ' ';
        // The quotes hold the blanks of the rules together as one switch. Several rules switches
        // become a single one at the end, with the value of the last.
        result += '"' + rulesName + "EXCLUDE 127.0.0.1";
        if (!rules.isEmpty())
            result += ", " + rules;
        result += '"';
    }
    return result;
}

} // namespace lv::net
