/*
 * Reads the administrator's policy from a folder of JSON files, keeps one policy for the whole
 * process and describes it as text or as an HTML page. ReadPolicyFolder sorts the files by name
 * and passes each to ReadPolicyText, where a TPolicyReader checks the keys one by one and lays
 * them over what earlier files set. Both functions work on a copy and assign it at the end, so an
 * error leaves the caller's policy untouched. Reading does not put a policy into force:
 * SetProgramPolicy stores it, and ProgramPolicy returns the defaults until then.
 */
#include "core/Policy.h"

#include "core/AllowList.h"
#include "core/Strings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

#include <algorithm>

namespace lv {

namespace {

// A policy file larger than this is refused: it is a few lines of settings.
constexpr qint64 MaxPolicyFileBytes = 4 * 1024 * 1024;

// Used in both directions, from name to bit when reading and from bit to name when showing. Each
// Item must be a nonzero bit of its own, because items are combined with | and 0 means "not found"
// in ReadKey. The error text there repeats the names and has to follow changes here.
constexpr struct {
    TPolicyExport Item;
    const char* Name;
} ExportNames[] = {{pePrint, "print"}, {pePdf, "pdf"}, {pePng, "png"},
                   {peClipboard, "clipboard"}, {peHtml, "html"}, {peLog, "log"}};

// The order here is the order of the rows on the policy page and of the names in the unknown-key
// message. A new key also needs a branch in ReadKey and one in PolicyValueText.
const char* const Keys[] = {"online", "javascript", "adblock", "blockLists", "allowList", "files",
                            "searchEndpoint", "startUrl", "exports", "downloads", "newWindows", "kiosk",
                            "auditLog"};

// Phrases made to follow "not " in an error line, as in "must be a string, not a list".
QByteArray TypeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "true or false";
    case QJsonValue::Double: return "a number";
    case QJsonValue::String: return "a string";
    case QJsonValue::Array: return "a list";
    case QJsonValue::Object: return "an object";
    case QJsonValue::Undefined: break;
    }
    return "nothing";
}

// Reads one file's keys; Fail builds the line.
class TPolicyReader {
public:
    // Holds the policy by reference and writes into it key by key, so a failure may leave it half
    // changed. ReadPolicyText therefore passes a copy, which must outlive the reader.
    TPolicyReader(const QString& shownName, TPolicy& policy) : FShown(shownName.toUtf8()), FPolicy(policy) {}

    // Returns false so that a check can record its message and leave in one statement.
    bool Fail(const QByteArray& key, const QByteArray& what)
    {
        FError = "policy " + FShown + ": key \"" + key + "\": " + what;
        return false;
    }

    // Takes JSON true and false alone; 1 or "true" is an error rather than being converted.
    bool ReadBool(const QByteArray& key, const QJsonValue& value, bool& target)
    {
        if (!value.isBool())
            return Fail(key, "must be true or false, not " + TypeName(value));
        target = value.toBool();
        return true;
    }

    // {"value": false} gives Set true, Value false, Locked false: "value" is required, "locked"
    // may be left out. The target is replaced as a whole, so a later file that omits "locked" also
    // removes the lock an earlier one set.
    bool ReadSwitch(const QByteArray& key, const QJsonValue& value, TPolicySwitch& target)
    {
        const QByteArray form = "must be an object {\"value\": true or false, \"locked\": true or false}";
        if (!value.isObject())
            return Fail(key, form + ", not " + TypeName(value));
        const QJsonObject object = value.toObject();
        TPolicySwitch result;
        result.Set = true;
        // Refusing unknown names matters for "locked": a misspelt one would otherwise be skipped
        // and leave the switch unlocked without notice.
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QByteArray name = it.key().toUtf8();
            if (name != "value" && name != "locked")
                return Fail(key + '.' + name, "unknown key; " + form);
            if (!it.value().isBool())
                return Fail(key + '.' + name, "must be true or false, not " + TypeName(it.value()));
        }
        if (!object.contains(QLatin1String("value")))
            return Fail(key + ".value", "is missing; " + form);
        result.Value = object.value(QLatin1String("value")).toBool();
        // The type was checked in the loop, so the default applies just when the name is absent.
        result.Locked = object.value(QLatin1String("locked")).toBool(false);
        target = result;
        return true;
    }

    // Errors name the position counted from 0, as in key[2], and a single wrong item refuses the
    // list.
    bool ReadStrings(const QByteArray& key, const QJsonValue& value, QList<QByteArray>& target)
    {
        if (!value.isArray())
            return Fail(key, "must be a list of strings, not " + TypeName(value));
        QList<QByteArray> result;
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array[i].isString())
                return Fail(key + '[' + QByteArray::number(i) + ']', "must be a string, not " + TypeName(array[i]));
            result << array[i].toString().toUtf8();
        }
        target = result;
        return true;
    }

    bool ReadString(const QByteArray& key, const QJsonValue& value, QByteArray& target)
    {
        if (!value.isString())
            return Fail(key, "must be a string, not " + TypeName(value));
        target = value.toString().toUtf8();
        return true;
    }

    // A relative path would depend on the folder the program was started in. cleanPath works on
    // the text alone, without looking at the disk: "/etc//a/../b" becomes "/etc/b".
    bool ReadAbsolutePath(const QByteArray& key, const QByteArray& path, QString& target)
    {
        const QString text = QString::fromUtf8(path);
        if (!text.startsWith(QLatin1Char('/')) || text.contains(QChar(0)))
            return Fail(key, "must be an absolute path, not \"" + path + "\"");
        target = QDir::cleanPath(text);
        return true;
    }

    // Key names must match exactly, letter case included. A value replaces what an earlier file
    // set for the same key; lists are not joined.
    bool ReadKey(const QByteArray& key, const QJsonValue& value)
    {
        TPolicy& p = FPolicy;
        if (key == "online")
            return ReadSwitch(key, value, p.Online);
        if (key == "javascript")
            return ReadSwitch(key, value, p.JavaScript);
        if (key == "adblock")
            return ReadSwitch(key, value, p.AdBlock);
        if (key == "files")
            return ReadBool(key, value, p.LocalFiles);
        if (key == "downloads")
            return ReadBool(key, value, p.Downloads);
        if (key == "newWindows")
            return ReadBool(key, value, p.NewWindows);
        if (key == "kiosk")
            return ReadBool(key, value, p.Kiosk);
        if (key == "blockLists") {
            QList<QByteArray> paths;
            if (!ReadStrings(key, value, paths))
                return false;
            QStringList lists;
            for (qsizetype i = 0; i < paths.size(); ++i) {
                const QByteArray item = key + '[' + QByteArray::number(i) + ']';
                QString path;
                if (!ReadAbsolutePath(item, paths[i], path))
                    return false;
                const QFileInfo info(path);
                // Checked while the policy is read, so a missing list is reported as an error
                // instead of quietly blocking nothing.
                if (!info.isFile() || !info.isReadable())
                    return Fail(item, "cannot read the hosts file " + path.toUtf8());
                lists << path;
            }
            p.BlockLists = lists;
            return true;
        }
        if (key == "allowList") {
            QList<QByteArray> hosts;
            if (!ReadStrings(key, value, hosts))
                return false;
            QList<QByteArray> normal;
            for (qsizetype i = 0; i < hosts.size(); ++i) {
                const QByteArray host = NormalizeAllowedHost(hosts[i].trimmed());
                if (host.isEmpty())
                    return Fail(key + '[' + QByteArray::number(i) + ']',
                                "must be a host name such as example.org (no scheme, port or path), not \""
                                    + hosts[i] + "\"");
                // Compared after normalising, so two spellings that normalise to the same host are
                // kept once, at the first one's place.
                if (!normal.contains(host))
                    normal << host;
            }
            // Tells an empty list from no list at all: with [] the policy shows "[]", without the
            // key "none (every host)".
            p.HasAllowList = true;
            p.AllowList = normal;
            return true;
        }
        if (key == "searchEndpoint") {
            QByteArray text;
            if (!ReadString(key, value, text))
                return false;
            const QUrl url(QString::fromUtf8(text), QUrl::StrictMode);
            const QString scheme = url.scheme().toLower();
            // Only scheme, host and port may remain, with at most a single "/" as path; user name,
            // query and fragment are refused.
            if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
                || url.host().isEmpty() || !(url.path().isEmpty() || url.path() == QLatin1String("/"))
                || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
                return Fail(key, "must be http:// or https:// followed by a host (and port), not \"" + text + "\"");
            while (text.endsWith('/'))
                text.chop(1);
            p.SearchEndpoint = text;
            return true;
        }
        if (key == "startUrl") {
            QByteArray text;
            if (!ReadString(key, value, text))
                return false;
            if (text.trimmed().isEmpty())
                return Fail(key, "must name an address, not an empty string");
            p.StartUrl = text.trimmed();
            return true;
        }
        if (key == "exports") {
            QList<QByteArray> names;
            if (!ReadStrings(key, value, names))
                return false;
            // Starts from 0 and not from the exports set so far, so the list names all that is
            // allowed and an empty list allows none.
            unsigned exports = 0;
            for (qsizetype i = 0; i < names.size(); ++i) {
                unsigned item = 0;
                for (const auto& known : ExportNames)
                    if (names[i] == known.Name)
                        item = known.Item;
                if (!item)
                    return Fail(key + '[' + QByteArray::number(i) + ']',
                                "must be one of print, pdf, png, clipboard, html, log, not \"" + names[i] + "\"");
                exports |= item;
            }
            p.Exports = exports;
            return true;
        }
        if (key == "auditLog") {
            QByteArray text;
            // Checks the form of the path; whether the file can be written is not tested here.
            return ReadString(key, value, text) && ReadAbsolutePath(key, text, p.AuditLog);
        }
        QByteArray known;
        for (const char* name : Keys)
            known += (known.isEmpty() ? "" : ", ") + QByteArray(name);
        return Fail(key, "unknown key; a policy takes " + known);
    }

    QByteArray FError;

private:
    QByteArray FShown;
    TPolicy& FPolicy;
};

// A static inside a function is built on first use, so code that runs during static initialisation
// can ask for it too.
TPolicy& StoredPolicy()
{
    static TPolicy policy;
    return policy;
}

// QJsonDocument takes an array or object at the top, so the text goes in as a one-item array:
// ["a"] comes out, and cutting the first and last character leaves "a" with its quotes and
// escapes.
QByteArray JsonString(const QByteArray& text)
{
    return QJsonDocument(QJsonArray{QString::fromUtf8(text)}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

QByteArray JsonList(const QList<QByteArray>& items)
{
    QByteArray text = "[";
    // A size above 1 means that an item already follows the opening bracket, so a comma is due.
    for (const QByteArray& item : items)
        text += (text.size() > 1 ? ", " : "") + JsonString(item);
    return text + ']';
}

QByteArray Bool(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// Reads the environment at each call; a variable that is set but empty counts as not set.
QString PolicyFolder()
{
    const QString given = qEnvironmentVariable("LANTERNVIEW_POLICY_DIR");
    return given.isEmpty() ? QString::fromLatin1(DefaultPolicyFolder) : given;
}

QList<QByteArray> PolicyKeys()
{
    QList<QByteArray> keys;
    for (const char* key : Keys)
        keys << key;
    return keys;
}

// shownName goes into messages, while name is what Sources records as the origin of a key. policy
// is both input and output: keys absent from text keep their values.
bool ReadPolicyText(const QString& shownName, const QString& name, const QByteArray& text, TPolicy& policy,
                    QByteArray& error)
{
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parse);
    const QByteArray shown = shownName.toUtf8();
    if (parse.error != QJsonParseError::NoError) {
        error = "policy " + shown + ": not valid JSON at byte " + QByteArray::number(parse.offset) + ": "
            + parse.errorString().toUtf8();
        return false;
    }
    if (!document.isObject()) {
        error = "policy " + shown + ": must hold one JSON object {\"key\": value, ...}";
        return false;
    }
    TPolicy result = policy;
    TPolicyReader reader(shownName, result);
    const QJsonObject object = document.object();
    // QJsonObject iterates in key order, not in the order of the file, so of several wrong keys
    // the first by name is the one reported.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QByteArray key = it.key().toUtf8();
        if (!reader.ReadKey(key, it.value())) {
            error = reader.FError;
            return false;
        }
        // A later file with the same key overwrites the entry, so Sources names the file whose
        // value is in force.
        result.Sources.insert(key, name);
    }
    policy = result;
    return true;
}

// A folder that does not exist is no error and leaves policy as it was, Folder included. Once it
// exists, a single unreadable or wrong file fails the whole call.
bool ReadPolicyFolder(const QString& folder, TPolicy& policy, QByteArray& error)
{
    // exists() follows links and is false for a dangling one. The isSymLink test sends that case
    // on to the error below instead of treating it as "no policy".
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists() && !folderInfo.isSymLink())
        return true;
    if (!folderInfo.isDir()) {
        error = "policy " + folder.toUtf8() + ": is not a folder";
        return false;
    }
    QDir dir(folder);
    if (!dir.isReadable()) {
        error = "policy " + folder.toUtf8() + ": the folder cannot be read";
        return false;
    }
    TPolicy result = policy;
    result.Folder = dir.absolutePath();
    // Name order, as the bytes of the names compare: 10-... before 20-...
    QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::System, QDir::NoSort);
    // Later files win key by key, so this order decides the result: if 10-a.json sets kiosk to
    // true and 20-b.json to false, it ends up false with 20-b.json as source.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    // QDir::System keeps pipes, devices and dangling links in the list, so they end the read with
    // an error instead of being passed over. A dangling link gets past the exists() test below and
    // fails in open(), which supplies the reason.
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // A pipe or device would hold the start up, or never end.
        if (const QFileInfo info(path); info.exists() && !info.isFile()) {
            error = "policy " + path.toUtf8() + ": cannot be read: not a regular file";
            return false;
        }
        QFile file(path);
        QByteArray text;
        if (!file.open(QIODevice::ReadOnly)) {
            error = "policy " + path.toUtf8() + ": cannot be read: " + file.errorString().toUtf8();
            return false;
        }
        // One byte past the limit is enough to recognise a file that is too large without loading
        // all of it.
        text = file.read(MaxPolicyFileBytes + 1);
        // A failed read can look like a short or empty file, so the error state is asked before
        // the text is used.
        if (file.error() != QFileDevice::NoError) {
            error = "policy " + path.toUtf8() + ": cannot be read: " + file.errorString().toUtf8();
            return false;
        }
        if (text.size() > MaxPolicyFileBytes) {
            error = "policy " + path.toUtf8() + ": is larger than 4 MB";
            return false;
        }
        if (!ReadPolicyText(path, name, text, result, error))
            return false;
        // Hashes the very bytes that were parsed; reading the file again could hash a different
        // content.
        result.Files << TPolicyFile{name, QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()};
    }
    policy = result;
    return true;
}

// One line of the form "10-a.json=hash; 20-b.json=hash", in the order the files were applied.
QByteArray PolicyDescription(const TPolicy& policy)
{
    QByteArray text;
    for (const TPolicyFile& file : policy.Files)
        text += (text.isEmpty() ? "" : "; ") + file.Name.toUtf8() + '=' + file.Sha256;
    return text.isEmpty() ? QByteArray("none") : text;
}

// Expects a single item; a combination of bits matches no entry and gives an empty name.
QByteArray PolicyExportName(TPolicyExport item)
{
    for (const auto& known : ExportNames)
        if (known.Item == item)
            return known.Name;
    return {};
}

QByteArray PolicyValueText(const TPolicy& policy, const QByteArray& key)
{
    // Switches come first because they alone can be unset, in which case the program's default is
    // shown. PolicySwitch ignores letter case, whereas the keys below must match exactly.
    if (const TPolicySwitch* sw = PolicySwitch(policy, key)) {
        if (sw->Set)
            return Bool(sw->Value);
        // The program's own defaults.
        return key == "javascript" || key == "online" ? "true" : "true (with a block list)";
    }
    if (key == "blockLists") {
        QList<QByteArray> paths;
        for (const QString& path : policy.BlockLists)
            paths << path.toUtf8();
        return JsonList(paths);
    }
    if (key == "allowList")
        return policy.HasAllowList ? JsonList(policy.AllowList) : QByteArray("none (every host)");
    if (key == "files")
        return Bool(policy.LocalFiles);
    if (key == "searchEndpoint")
        return policy.SearchEndpoint.isEmpty() ? QByteArray("built-in") : JsonString(policy.SearchEndpoint);
    if (key == "startUrl")
        return policy.StartUrl.isEmpty() ? QByteArray("start page") : JsonString(policy.StartUrl);
    if (key == "exports") {
        QList<QByteArray> names;
        // Names come out in table order, whatever order the policy file used.
        for (const auto& known : ExportNames)
            if (policy.Exports & known.Item)
                names << known.Name;
        return JsonList(names);
    }
    if (key == "downloads")
        return Bool(policy.Downloads);
    if (key == "newWindows")
        return Bool(policy.NewWindows);
    if (key == "kiosk")
        return Bool(policy.Kiosk);
    if (key == "auditLog")
        return policy.AuditLog.isEmpty() ? QByteArray("none") : JsonString(policy.AuditLog.toUtf8());
    return {};
}

// Folder, file names, values and sources pass through HtmlEscaped. Keys and hashes go in as they
// are, since keys come from the fixed Keys table and ReadPolicyFolder stores hashes as hex digits.
QByteArray BuildPolicyPage(const TPolicy& policy)
{
    QByteArray html =
        "<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Richtlinien</title>"
        "<style>body{font-family:sans-serif;margin:2em;color:#222}table{border-collapse:collapse}"
        "td,th{border:1px solid #ccc;padding:.3em .6em;text-align:left;vertical-align:top}"
        ".value,.hash{font-family:monospace;word-break:break-all}</style></head><body>"
        "<h1>Richtlinien des Administrators</h1><p id=\"folder\">Ordner: "
        + HtmlEscaped((policy.Folder.isEmpty() ? PolicyFolder() : policy.Folder).toUtf8()) + "</p>";
    if (policy.Files.isEmpty()) {
        html += "<p id=\"files\">Keine Richtliniendateien: es gelten die Voreinstellungen.</p>";
    } else {
        html += "<table id=\"files\"><tr><th>Datei</th><th>SHA-256</th></tr>";
        for (const TPolicyFile& file : policy.Files)
            html += "<tr><td>" + HtmlEscaped(file.Name.toUtf8()) + "</td><td class=\"hash\">" + file.Sha256
                + "</td></tr>";
        html += "</table>";
    }
    html += "<h2>Einstellungen</h2><table id=\"policy\"><tr><th>Einstellung</th><th>Wert</th><th>Herkunft</th>"
            "<th>Gesperrt</th></tr>";
    for (const QByteArray& key : PolicyKeys()) {
        const auto source = policy.Sources.constFind(key);
        const TPolicySwitch* sw = PolicySwitch(policy, key);
        // Keys that are not switches have no lock state and show a dash.
        const QByteArray locked = !sw ? QByteArray("\xE2\x80\x93") : sw->Locked ? QByteArray("gesperrt")
                                                                           : QByteArray("nicht gesperrt");
        html += "<tr id=\"key-" + key + "\"><td class=\"key\">" + key + "</td><td class=\"value\">"
            + HtmlEscaped(PolicyValueText(policy, key)) + "</td><td class=\"source\">"
            + (source == policy.Sources.constEnd() ? QByteArray("Voreinstellung") : HtmlEscaped(source->toUtf8()))
            + "</td><td class=\"locked\">" + locked + "</td></tr>";
    }
    return html + "</table></body></html>";
}

// The reference stays valid until the process ends. SetProgramPolicy assigns to the same object,
// so a holder of the reference sees the new values.
const TPolicy& ProgramPolicy()
{
    return StoredPolicy();
}

void SetProgramPolicy(const TPolicy& policy)
{
    StoredPolicy() = policy;
}

// The result points into policy, so it must not outlive it; do not pass a temporary. Null means
// that the name is not one of the three switches.
const TPolicySwitch* PolicySwitch(const TPolicy& policy, const QByteArray& name)
{
    const QByteArray key = name.toLower();
    if (key == "online")
        return &policy.Online;
    if (key == "javascript")
        return &policy.JavaScript;
    if (key == "adblock")
        return &policy.AdBlock;
    return nullptr;
}

// A negative value stands for "not given" and passes; any value above 0 counts as on. With online
// locked to false, 0 passes because it agrees with the lock, and 1 is refused.
bool CheckLockedSwitch(const TPolicy& policy, const QByteArray& name, int value, QByteArray& error)
{
    const TPolicySwitch* sw = PolicySwitch(policy, name);
    if (!sw || !sw->Locked || value < 0 || (value != 0) == sw->Value)
        return true;
    // name may come in any letter case, but Sources holds the spelling ReadKey accepted. The last
    // case needs no test, because a non-null sw leaves javascript as the one name left.
    const QByteArray key = name.toLower() == "adblock" ? "adblock" : name.toLower() == "online" ? "online" : "javascript";
    error = name + '=' + QByteArray::number(value) + " is refused: " + key + " is locked to "
        + (sw->Value ? "1" : "0") + " by the administrator's policy ("
        + policy.Sources.value(key).toUtf8() + ')';
    return false;
}

} // namespace lv
