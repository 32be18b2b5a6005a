#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The administrator's policy: JSON files in one folder, read in name order,
// a key of a later file replacing the same key of an earlier one. Reading is
// strict and all or nothing: an unknown key, a value of the wrong type or a
// file that cannot be read leaves the policy unread, and the program does not
// start (it never runs with half a policy).

namespace lv {

// The folder the policy is read from: $LANTERNVIEW_POLICY_DIR when set (tests,
// portable installs), else DefaultPolicyFolder.
inline constexpr char DefaultPolicyFolder[] = "/etc/lanternview/policies/managed";
QString PolicyFolder();

// A switch the user has in the menu and on the command line.
struct TPolicySwitch {
    bool Set = false;    // the policy gives a value
    bool Value = false;
    bool Locked = false; // neither menu nor start parameter nor job line may change it
};

// What the program offers to write a page or the log to.
enum TPolicyExport : unsigned {
    pePrint = 1,
    pePdf = 2,
    pePng = 4,
    peClipboard = 8,
    peHtml = 16,
    peLog = 32,
};
inline constexpr unsigned AllPolicyExports = 63;

struct TPolicyFile {
    QString Name;        // the file's name in the folder
    QByteArray Sha256;   // hex
};

struct TPolicy {
    QString Folder;              // where it was read from
    QList<TPolicyFile> Files;    // the files read, in name order
    TPolicySwitch Online;
    TPolicySwitch JavaScript;
    TPolicySwitch AdBlock;
    QStringList BlockLists;      // hosts files loaded beside the built-in list
    bool HasAllowList = false;   // only the hosts of AllowList (and below) are reached
    QList<QByteArray> AllowList; // normalized hosts
    bool LocalFiles = true;      // file: addresses (and folders) may be opened
    QByteArray SearchEndpoint;   // empty: the built-in one
    QByteArray StartUrl;         // empty: the start page
    unsigned Exports = AllPolicyExports;
    bool Downloads = true;
    bool NewWindows = true;
    bool Kiosk = false;
    QString AuditLog;            // empty: none
    // The file (name) each key was last set by; a key not listed has its default.
    QHash<QByteArray, QString> Sources;

    bool IsEmpty() const { return Sources.isEmpty(); }
};

// The keys a policy file may hold, in the order the policy page lists them.
QList<QByteArray> PolicyKeys();

// Reads every "*.json" file of the folder in name order into policy. A
// folder that does not exist is an empty policy. False with one line naming
// the file, the key and what is wrong; policy is then left as it was.
bool ReadPolicyFolder(const QString& folder, TPolicy& policy, QByteArray& error);

// One file's text (shownName for the error line, name for the sources),
// applied over what policy holds. False with the line; policy unchanged.
bool ReadPolicyText(const QString& shownName, const QString& name, const QByteArray& text, TPolicy& policy,
                    QByteArray& error);

// "10-school.json=<sha256>; 20-room.json=<sha256>", or "none".
QByteArray PolicyDescription(const TPolicy& policy);

// A key's value as the policy page shows it ("an, gesperrt" is not for
// here: the value alone, in JSON spelling, e.g. false, ["pdf", "print"]).
QByteArray PolicyValueText(const TPolicy& policy, const QByteArray& key);

// The page "lanternview:policy" (German HTML, UTF-8): the folder, the files
// read with their SHA-256, and per key (row id "key-<key>") its value (class
// "value"), where it comes from (class "source": the file's name, or
// "Voreinstellung") and, for the three switches, whether it is locked (class
// "locked": "gesperrt" or "nicht gesperrt"; "–" for the other keys).
QByteArray BuildPolicyPage(const TPolicy& policy);

// The names of exports as policy files write them.
QByteArray PolicyExportName(TPolicyExport item);

// The policy the running program obeys; empty until main() sets it.
const TPolicy& ProgramPolicy();
void SetProgramPolicy(const TPolicy& policy);

// The switch of that name ("online", "javascript", "adblock"), or nullptr.
const TPolicySwitch* PolicySwitch(const TPolicy& policy, const QByteArray& name);

// When value (0 or 1) asks a locked switch of the policy for something else:
// false with the line that names the switch and the file that locked it.
bool CheckLockedSwitch(const TPolicy& policy, const QByteArray& name, int value, QByteArray& error);

} // namespace lv
