// The log's CSV and HAR exports on any logged methods and addresses: the CSV
// reads back (RFC 4180) as one row of seven cells per entry holding the
// address, and the HAR is JSON with one entry per request holding it.
#include "FuzzCheck.h"

#include "core/BrowserConfig.h"
#include "core/LogExport.h"
#include "core/RequestLog.h"
#include "core/Strings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace lv;

namespace {

// RFC 4180 with CR LF line ends; false on a malformed quote.
bool ParseCsv(const QByteArray& csv, QList<QList<QByteArray>>& rows)
{
    QList<QByteArray> row;
    QByteArray cell;
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c != '"') {
                cell += c;
            } else if (i + 1 < csv.size() && csv[i + 1] == '"') {
                cell += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            if (!cell.isEmpty())
                return false;
            quoted = true;
        } else if (c == ',') {
            row << cell;
            cell.clear();
        } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    return !quoted && cell.isEmpty() && row.isEmpty();
}

// What a CSV cell shows for a text: valid UTF-8, a formula defused.
QByteArray Shown(const QByteArray& text)
{
    QByteArray valid = DecodeUtf8(text).toUtf8();
    if (!valid.isEmpty() && QByteArrayView("=+-@").contains(valid[0]))
        valid.prepend('\'');
    return valid;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // At most 16 entries: every entry adds about 560 bytes of fixed HAR text
    // that Qt's JSON parser reads back, and an input of short lines would
    // otherwise make a megabyte of it, while the entries' own texts are the
    // same few bytes either way. Once a long run's inputs reach their full
    // length, reading back 64 entries per input halved the rate.
    const QList<QByteArray> lines = fuzz::Bytes(data, size).split('\n');
    TWebViewConfigRec config;
    QList<QByteArray> methods, uris;
    for (qsizetype i = 0; i + 1 < lines.size() && i < 2 * 16; i += 2) {
        TLogObj* entry = AddLogEntry(config, lines[i], lines[i + 1], i % 4 == 0 ? 0 : 2);
        LV_FUZZ_CHECK(entry != nullptr);
        entry->Time = 45000.25 + double(i);
        methods << lines[i];
        uris << lines[i + 1];
    }
    const auto utc = [](double) { return 0; };

    QList<QList<QByteArray>> rows;
    const QByteArray csv = BuildLogCsv(config.RequestLog.get(), utc);
    LV_FUZZ_CHECK(ParseCsv(csv, rows));
    LV_FUZZ_CHECK(rows.size() == uris.size() + 1);
    for (qsizetype i = 0; i < uris.size(); ++i) {
        LV_FUZZ_CHECK(rows[i + 1].size() == 7);
        LV_FUZZ_CHECK(rows[i + 1][6] == Shown(uris[i]));
        LV_FUZZ_CHECK(rows[i + 1][1] == Shown(methods[i]));
    }

    QJsonParseError error;
    const QJsonDocument har = QJsonDocument::fromJson(BuildLogHar(config.RequestLog.get(), "1.0", utc), &error);
    LV_FUZZ_CHECK(error.error == QJsonParseError::NoError);
    const QJsonArray entries = har.object().value("log").toObject().value("entries").toArray();
    LV_FUZZ_CHECK(entries.size() == uris.size());
    for (qsizetype i = 0; i < uris.size(); ++i) {
        const QJsonObject request = entries[i].toObject().value("request").toObject();
        LV_FUZZ_CHECK(request.value("url").toString() == DecodeUtf8(uris[i]));
    }
    return 0;
}
