/*
 * Checks the administrator's policy from its files to its effect: which hosts an allow list
 * admits, how a folder of JSON files is merged, how bad files are refused and how locked switches
 * behave. ReadPolicyFolder takes the files in name order, and a later file replaces the keys of an
 * earlier one. If one file is refused, the policy stays empty and the error says why. The folder
 * tests write their files into a temporary folder first and read it afterwards.
 */
#include "core/AllowList.h"
#include "core/Policy.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace lv {
namespace {

// The write is tried only if the file opened, and a short write counts as failure. The file closes
// on return, so a reader called next sees the complete text.
bool Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

TEST(AllowListTest, ListedHostsAndNamesBelowThem)
{
    TAllowList list;
    ASSERT_TRUE(list.Add("Example.ORG."));
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // the c of cher would otherwise become part of \xBC. The name is then matched in its ASCII
    // form, xn--bcher-kva.de.
    ASSERT_TRUE(list.Add("b\xC3\xBC" "cher.de"));
    ASSERT_TRUE(list.Add("10.0.0.1"));
    ASSERT_TRUE(list.Add("[::1]"));
    for (const char* host : {"example.org", "www.example.org", "a.b.example.org", "example.org.", "xn--bcher-kva.de",
                             "www.xn--bcher-kva.de", "10.0.0.1", "::1", "[::1]"})
        EXPECT_TRUE(list.Allows(host)) << host;
    // Names match by whole labels from the right, so badexample.org is not below example.org. An
    // address matches only as a whole: 1.10.0.0.1 is not a name below 10.0.0.1.
    for (const char* host : {"", "org", "badexample.org", "example.org.evil.test", "example.or", "1.10.0.0.1",
                             "0.1", "::2", "bucher.de"})
        EXPECT_FALSE(list.Allows(host)) << host;
}

TEST(AllowListTest, OnlyHostNamesAreTaken)
{
    TAllowList list;
    // Only a bare host name is taken: no scheme, path, port, user, blank or empty label, and a
    // percent escape is not turned into its letter.
    for (const char* text : {"", ".", "https://example.org", "example.org/path", "example.org:443", "a b.org",
                             "user@example.org", ".example.org", "a..org", "ex%41mple.org"})
        EXPECT_FALSE(list.Add(text)) << text;
    EXPECT_EQ(list.Count(), 0);
}

class PolicyFolderTest : public ::testing::Test {
protected:
    QString File(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
    bool Read(TPolicy& policy, QByteArray& error) const { return ReadPolicyFolder(Dir.path(), policy, error); }
    QTemporaryDir Dir;
};

TEST_F(PolicyFolderTest, NoFolderIsNoPolicy)
{
    TPolicy policy;
    QByteArray error;
    // A missing folder is a success with an empty policy, just like the empty folder read below.
    EXPECT_TRUE(ReadPolicyFolder(Dir.filePath("missing"), policy, error)) << error.constData();
    EXPECT_TRUE(policy.IsEmpty());
    EXPECT_TRUE(Read(policy, error));
    EXPECT_TRUE(policy.IsEmpty());
    EXPECT_EQ(PolicyDescription(policy), QByteArray("none"));
    // Without a policy everything is permitted and kiosk mode is off, so a policy file needs to
    // name only what it changes.
    EXPECT_TRUE(policy.LocalFiles && policy.Downloads && policy.NewWindows && !policy.Kiosk);
    EXPECT_EQ(policy.Exports, AllPolicyExports);
}

TEST_F(PolicyFolderTest, FilesInNameOrderLaterKeysReplaceEarlierOnes)
{
    const QByteArray first = R"({"online": {"value": false, "locked": true}, "javascript": {"value": false},
        "allowList": ["school.test", "Lessons.School.test"], "exports": ["pdf", "print"], "kiosk": true})";
    const QByteArray second = R"({"javascript": {"value": true, "locked": true}, "allowList": ["exam.test"],
        "files": false, "searchEndpoint": "https://search.test/", "startUrl": " https://exam.test/ ",
        "downloads": false, "newWindows": false, "auditLog": "/var/log/lv/../lv/audit.csv"})";
    // Written before the file that sorts ahead of it, so the expected result cannot come from the
    // order of creation.
    ASSERT_TRUE(Write(File("20-room.json"), second));
    ASSERT_TRUE(Write(File("10-school.json"), first));
    ASSERT_TRUE(Write(File("README"), "not a policy"));
    // Its text is not valid JSON and would make the whole read fail, so success proves that the
    // file was passed over.
    ASSERT_TRUE(Write(File("30-old.json.dpkg-old"), "{"));
    TPolicy policy;
    QByteArray error;
    ASSERT_TRUE(Read(policy, error)) << error.constData();
    EXPECT_TRUE(policy.Online.Set && !policy.Online.Value && policy.Online.Locked);
    // Both files set this key; the later one turns the value from false to true and adds the lock.
    EXPECT_TRUE(policy.JavaScript.Set && policy.JavaScript.Value && policy.JavaScript.Locked);
    EXPECT_FALSE(policy.AdBlock.Set);
    EXPECT_TRUE(policy.HasAllowList);
    // A later list replaces the earlier one and is not merged with it, so the two school names are
    // gone.
    EXPECT_EQ(policy.AllowList, QList<QByteArray>{"exam.test"});
    EXPECT_EQ(policy.Exports, unsigned(pePdf | pePrint));
    EXPECT_TRUE(policy.Kiosk);
    EXPECT_FALSE(policy.LocalFiles);
    EXPECT_FALSE(policy.Downloads);
    EXPECT_FALSE(policy.NewWindows);
    // The search endpoint loses its final slash, while the start address below keeps its slash and
    // loses only the blanks around it.
    EXPECT_EQ(policy.SearchEndpoint, QByteArray("https://search.test"));
    EXPECT_EQ(policy.StartUrl, QByteArray("https://exam.test/"));
    EXPECT_EQ(policy.AuditLog, QString("/var/log/lv/audit.csv"));
    // Sources holds, for each key that was set, the file whose value won, which is why javascript
    // names the second file.
    EXPECT_EQ(policy.Sources.value("online"), QString("10-school.json"));
    EXPECT_EQ(policy.Sources.value("javascript"), QString("20-room.json"));
    EXPECT_EQ(policy.Sources.value("allowList"), QString("20-room.json"));
    EXPECT_FALSE(policy.Sources.contains("adblock"));
    ASSERT_EQ(policy.Files.size(), 2);
    // The description lists the files in reading order, each with the SHA-256 of its text exactly
    // as written, so any changed byte changes the description.
    EXPECT_EQ(PolicyDescription(policy),
              "10-school.json=" + QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex()
                  + "; 20-room.json=" + QCryptographicHash::hash(second, QCryptographicHash::Sha256).toHex());
    // The names come out in a fixed order, not in the order of the file, which says pdf before
    // print.
    EXPECT_EQ(PolicyValueText(policy, "exports"), QByteArray(R"(["print", "pdf"])"));
    EXPECT_EQ(PolicyValueText(policy, "online"), QByteArray("false"));
}

struct TBadPolicy {
    const char* Text;
    const char* Says; // the part of the line after "policy <file>: "
};

// PolicyFolderTest already derives from Test, so only the parameter interface is added.
// TestWithParam would bring in Test a second time.
class BadPolicyTest : public PolicyFolderTest, public ::testing::WithParamInterface<TBadPolicy> {};

TEST_P(BadPolicyTest, RefusedWholeWithOneLineNamingFileAndKey)
{
    // Sorts before the bad file and is valid by itself, so a reader that applied files one by one
    // would leave Kiosk set.
    ASSERT_TRUE(Write(File("10-good.json"), R"({"kiosk": true})"));
    ASSERT_TRUE(Write(File("20-bad.json"), GetParam().Text));
    TPolicy policy;
    policy.Kiosk = false;
    QByteArray error;
    EXPECT_FALSE(Read(policy, error));
    // A text ending in "*" is the start of the line (the JSON reader's own words differ between Qt versions).
    const QByteArray says = "policy " + File("20-bad.json").toUtf8() + ": " + GetParam().Says;
    if (says.endsWith('*'))
        EXPECT_TRUE(error.startsWith(says.chopped(1))) << error.constData();
    else
        EXPECT_EQ(error, says);
    EXPECT_FALSE(error.contains('\n'));
    // Nothing of it was applied, not even the good file before it.
    EXPECT_TRUE(policy.IsEmpty());
    EXPECT_FALSE(policy.Kiosk);
}

// The key in a message is a path to the faulty spot: online.value is a member of an object, and
// allowList[1] is the second element, counted from 0. An unknown key is refused instead of
// ignored, so a misspelt name like onlien cannot pass unnoticed.
INSTANTIATE_TEST_SUITE_P(Files, BadPolicyTest, ::testing::Values(
    TBadPolicy{R"({"kiosk": true, "onlien": {"value": true}})",
               "key \"onlien\": unknown key; a policy takes online, javascript, adblock, blockLists, allowList, "
               "files, searchEndpoint, startUrl, exports, downloads, newWindows, kiosk, auditLog"},
    TBadPolicy{R"({"kiosk": "yes"})", "key \"kiosk\": must be true or false, not a string"},
    TBadPolicy{R"({"online": false})",
               "key \"online\": must be an object {\"value\": true or false, \"locked\": true or false}, not true or false"},
    TBadPolicy{R"({"online": {"locked": true}})",
               "key \"online.value\": is missing; must be an object {\"value\": true or false, \"locked\": true or false}"},
    TBadPolicy{R"({"online": {"value": true, "lock": true}})",
               "key \"online.lock\": unknown key; must be an object {\"value\": true or false, \"locked\": true or false}"},
    TBadPolicy{R"({"javascript": {"value": 1}})", "key \"javascript.value\": must be true or false, not a number"},
    TBadPolicy{R"({"allowList": "school.test"})", "key \"allowList\": must be a list of strings, not a string"},
    TBadPolicy{R"({"allowList": ["school.test", 5]})", "key \"allowList[1]\": must be a string, not a number"},
    TBadPolicy{R"({"allowList": ["https://school.test/"]})",
               "key \"allowList[0]\": must be a host name such as example.org (no scheme, port or path), not "
               "\"https://school.test/\""},
    TBadPolicy{R"({"exports": ["pdf", "docx"]})",
               "key \"exports[1]\": must be one of print, pdf, png, clipboard, html, log, not \"docx\""},
    TBadPolicy{R"({"searchEndpoint": "ftp://search.test"})",
               "key \"searchEndpoint\": must be http:// or https:// followed by a host (and port), not "
               "\"ftp://search.test\""},
    TBadPolicy{R"({"startUrl": "  "})", "key \"startUrl\": must name an address, not an empty string"},
    TBadPolicy{R"({"auditLog": "audit.csv"})", "key \"auditLog\": must be an absolute path, not \"audit.csv\""},
    TBadPolicy{R"({"blockLists": ["/nonexistent/hosts"]})",
               "key \"blockLists[0]\": cannot read the hosts file /nonexistent/hosts"},
    TBadPolicy{R"({"downloads": null})", "key \"downloads\": must be true or false, not null"},
    TBadPolicy{R"(["kiosk"])", "must hold one JSON object {\"key\": value, ...}"},
    TBadPolicy{R"({"kiosk": true,})", "not valid JSON at byte *"},
    TBadPolicy{"", "not valid JSON at byte *"}));

TEST_F(PolicyFolderTest, AFileThatCannotBeReadStopsTheStart)
{
    // Permission bits do not stop root from reading, so the refusal could not be provoked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    ASSERT_TRUE(Write(File("10-secret.json"), R"({"kiosk": true})"));
    // Removes every permission from the file. The temporary folder can still be cleaned up, since
    // deleting a file depends on the folder's permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(File("10-secret.json")).constData(), 0), 0);
    TPolicy policy;
    QByteArray error;
    EXPECT_FALSE(Read(policy, error));
    EXPECT_TRUE(error.startsWith("policy " + File("10-secret.json").toUtf8() + ": cannot be read")) << error.constData();
}

TEST_F(PolicyFolderTest, ADanglingLinkStopsTheStart)
{
    // The target is never created. An ordinary QDir listing leaves broken links out, and the
    // policy would then look absent, so the link has to be noticed and reported.
    ASSERT_TRUE(QFile::link(File("gone.txt"), File("10-link.json")));
    TPolicy policy;
    QByteArray error;
    EXPECT_FALSE(Read(policy, error));
    EXPECT_TRUE(error.startsWith("policy " + File("10-link.json").toUtf8() + ": cannot be read")) << error.constData();
}

TEST_F(PolicyFolderTest, APipeIsRefusedNotWaitedFor)
{
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so the
    // reader has to refuse it by its type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(File("10-pipe.json")).constData(), 0600), 0);
    TPolicy policy;
    QByteArray error;
    EXPECT_FALSE(Read(policy, error));
    EXPECT_EQ(error, "policy " + File("10-pipe.json").toUtf8() + ": cannot be read: not a regular file");
}

TEST(PolicySwitchTest, LockedSwitchesRefuseOtherValuesOnly)
{
    TPolicy policy;
    QByteArray error;
    ASSERT_TRUE(ReadPolicyText("f", "10-lock.json", R"({"online": {"value": false, "locked": true},
        "adblock": {"value": true}})", policy, error)) << error.constData();
    EXPECT_TRUE(CheckLockedSwitch(policy, "online", -1, error));
    // Asking for the value that is locked anyway is no conflict; only a different one is refused,
    // as the last call shows.
    EXPECT_TRUE(CheckLockedSwitch(policy, "online", 0, error));
    EXPECT_TRUE(CheckLockedSwitch(policy, "adblock", 0, error)); // set, not locked
    EXPECT_TRUE(CheckLockedSwitch(policy, "javascript", 0, error));
    // The switch is found in any case. The message begins with the caller's spelling, then uses
    // the policy's own key and names the file that set the lock.
    EXPECT_FALSE(CheckLockedSwitch(policy, "Online", 1, error));
    EXPECT_EQ(error, QByteArray("Online=1 is refused: online is locked to 0 by the administrator's policy "
                                "(10-lock.json)"));
}

} // namespace
} // namespace lv
