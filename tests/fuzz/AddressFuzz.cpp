// Address classification and resolution on any typed text, in both path
// styles: an address handed to the engine holds no blank or control byte, and
// a search address carries exactly the searched text, percent-encoded.
#include "FuzzCheck.h"

#include "core/AddressResolution.h"
#include "core/Addresses.h"
#include "core/Strings.h"

using namespace lv;

namespace {

// The text a search address carries, decoded; false when the query holds a
// byte the encoding never writes.
bool DecodeQuery(const QByteArray& url, const QByteArray& endpoint, QByteArray& text)
{
    const QByteArray head = endpoint + "/do/dsearch?q=";
    const QByteArray tail = "&cat=web";
    if (!url.startsWith(head) || !url.endsWith(tail))
        return false;
    const QByteArray q = url.mid(head.size(), url.size() - head.size() - tail.size());
    text.clear();
    for (qsizetype i = 0; i < q.size(); ++i) {
        const char c = q[i];
        if (c == '+') {
            text += ' ';
        } else if (c == '%') {
            if (i + 2 >= q.size() || HexDigitValue(q[i + 1]) < 0 || HexDigitValue(q[i + 2]) < 0)
                return false;
            if ((q[i + 1] >= 'a' && q[i + 1] <= 'f') || (q[i + 2] >= 'a' && q[i + 2] <= 'f'))
                return false; // upper-case hex only
            text += char(HexDigitValue(q[i + 1]) * 16 + HexDigitValue(q[i + 2]));
            i += 2;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                   || QByteArrayView("!$'()*-.@_").contains(c)) {
            text += c;
        } else {
            return false;
        }
    }
    return true;
}

// What the search rule makes of a text: trimmed, one leading "?" dropped,
// trimmed again.
QByteArray SearchedText(QByteArray text)
{
    TrimInPlace(text);
    if (text.startsWith('?')) {
        text.remove(0, 1);
        TrimInPlace(text);
    }
    return text;
}

// Blanks stay only in a local path (a file name may hold them); no address
// holds a control byte, and no other address a blank.
bool AddressBytesHold(const QByteArray& address)
{
    const bool local = address.startsWith('/') || address.startsWith('~')
        || address.left(5).toLower() == "file:";
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || (u == 32 && !local))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = fuzz::Bytes(data, size);
    const QByteArray endpoint = "https://search.test";

    QByteArray decoded;
    LV_FUZZ_CHECK(DecodeQuery(BuildSearchURL(text, endpoint), endpoint, decoded));
    LV_FUZZ_CHECK(decoded == SearchedText(text));

    for (const TPathStyle style : {TPathStyle::Posix, TPathStyle::Windows}) {
        TParsedURI uri;
        uri.Input = text;
        ClassifyAddress(uri, style);
        LV_FUZZ_CHECK(uri.Kind >= 1 && uri.Kind <= 9);
        if (uri.Kind >= 5 && uri.Kind <= 8) {
            LV_FUZZ_CHECK(!uri.Address.isEmpty());
            LV_FUZZ_CHECK(AddressBytesHold(uri.Address));
        }
        const TAddressDecision d = ResolveGoToAddress(text, style, endpoint);
        switch (d.Action) {
        case TAddressAction::aaNavigate:
            LV_FUZZ_CHECK(!d.Target.isEmpty());
            LV_FUZZ_CHECK(AddressBytesHold(d.Target));
            break;
        case TAddressAction::aaSearch:
            LV_FUZZ_CHECK(DecodeQuery(d.Target, endpoint, decoded));
            LV_FUZZ_CHECK(!decoded.isEmpty());
            break;
        case TAddressAction::aaRefuse:
            LV_FUZZ_CHECK(d.Beep && !d.Message.isEmpty());
            break;
        default:
            LV_FUZZ_CHECK(d.Target.isEmpty());
            break;
        }
    }
    return 0;
}
