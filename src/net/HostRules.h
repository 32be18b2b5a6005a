// Chromium's --host-resolver-rules, applied by the network guard: with a
// proxy the engine hands host names to the proxy instead of resolving them,
// so the guard resolves them and keeps the user's (and the tests') MAP rules
// working. Also the reading of the engine's switches from one text, the way
// Qt WebEngine splits QTWEBENGINE_CHROMIUM_FLAGS.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

namespace lv::net {

// Rules separated by commas: "MAP pattern replacement[:port]" (the first
// matching MAP wins; the replacement "~NOTFOUND" makes the name unknown) and
// "EXCLUDE pattern" (matching hosts are left as they are). Patterns match the
// host or "host:port", with * and ? as wildcards, without regard to case.
// Rules that do not parse are skipped, as the engine skips them.
class THostResolverRules {
public:
    struct TTarget {
        bool NotFound = false;  // the name must not resolve
        QByteArray Host;        // where to connect: the host itself unless mapped
        quint16 Port = 0;
    };

    static THostResolverRules Parse(QByteArrayView text);
    bool IsEmpty() const { return FRules.isEmpty(); }
    qsizetype Count() const { return FRules.size(); }
    TTarget Apply(const QByteArray& host, quint16 port) const;

private:
    struct TRule {
        bool Exclude = false;
        QByteArray Pattern;
        bool NotFound = false;
        QByteArray Host;
        quint16 Port = 0; // 0: keep the requested port
    };
    QList<TRule> FRules;
};

// One engine switch as Qt WebEngine reads it from a text: blanks separate,
// double quotes group (and are dropped). Text keeps the original bytes.
struct TSwitchToken {
    QByteArray Value;   // without the quotes
    qsizetype Start = 0;
    qsizetype Length = 0;
};
QList<TSwitchToken> SplitSwitches(QByteArrayView text);

// The value of the last --host-resolver-rules switch in text; empty when none.
QByteArray HostResolverRulesSwitch(QByteArrayView text);

// Text without the switches that would send the engine's connections around
// the guard (another proxy, no proxy, a PAC script, auto-detection, a bypass
// list); the guard's own switches are added after it.
QByteArray WithoutProxySwitches(QByteArrayView text);

// The switches for the engine when the guard on 127.0.0.1 is its proxy: the
// proxy switches dropped as above, and the resolver rules kept (the engine
// still resolves what it does not hand to the proxy) but with the guard's own
// address excluded: "MAP * 127.0.0.1:8080" would otherwise send the engine's
// connections for the proxy to that port instead of to the guard.
QByteArray SwitchesBehindGuard(QByteArrayView text);

// True when pattern (with * and ?) matches text, byte-wise.
bool MatchesWildcard(QByteArrayView pattern, QByteArrayView text);

} // namespace lv::net
