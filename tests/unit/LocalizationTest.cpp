#include "core/Localization.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace lv {
namespace {

TEST(TLngEnvironmentTest, StartsEmpty)
{
    TLngEnvironment env;
    EXPECT_EQ(env.StringSets.Count(), 0);
    EXPECT_EQ(env.ComponentBindings.Count(), 0);
    EXPECT_EQ(env.CurrentLanguage, 0);
    EXPECT_EQ(env.FallbackLanguage, 9);
}

struct PassThroughCase {
    bool withEnvironment;
    QByteArray text;
    std::uint8_t source;
};

class TranslatePassThroughTest : public ::testing::TestWithParam<PassThroughCase> {};

// The program registers no string sets: every text comes back as written.
TEST_P(TranslatePassThroughTest, GivesTheTextAndItsLanguage)
{
    const auto& c = GetParam();
    TLngEnvironment env;
    TLngStrRec rec{"stale", 42};
    TranslateString(c.withEnvironment ? &env : nullptr, rec, c.text, c.source);
    EXPECT_EQ(rec.Text, c.text);
    EXPECT_EQ(rec.LanguageId, c.source);
    EXPECT_EQ(env.CurrentLanguage, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TranslatePassThroughTest, ::testing::Values(
    PassThroughCase{true, "PDF speichern", 7},
    PassThroughCase{true, "Dokument", 7},
    PassThroughCase{true, "", 7},
    PassThroughCase{true, "Save", 9},
    PassThroughCase{true, "x", 0},
    PassThroughCase{false, "PDF speichern", 7},
    PassThroughCase{false, "", 176}));

struct DetermineCase {
    std::vector<std::vector<std::uint8_t>> sets;
    std::uint8_t user;
    std::uint8_t expected;
};

class DetermineLanguageTest : public ::testing::TestWithParam<DetermineCase> {};

TEST_P(DetermineLanguageTest, WalksTheStringSets)
{
    const auto& c = GetParam();
    TLngEnvironment env;
    for (const auto& languages : c.sets) {
        auto set = std::make_unique<TLngStringSet>();
        for (const auto language : languages)
            set->AddText(language, "a", "b");
        env.StringSets.Add(std::move(set));
    }
    EXPECT_EQ(DetermineLanguage(&env, c.user), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DetermineLanguageTest, ::testing::Values(
    DetermineCase{{}, 7, 0},
    DetermineCase{{{7}}, 7, 7},
    DetermineCase{{{9}}, 7, 9},
    DetermineCase{{{12}}, 7, 0},
    // A later set in the user's language beats an earlier English one.
    DetermineCase{{{9}, {12}, {7}}, 7, 7},
    DetermineCase{{{12}, {9}}, 7, 9},
    DetermineCase{{{12, 9}}, 9, 9},
    DetermineCase{{{}, {}}, 7, 0}));

TEST(DetermineLanguageTest, NoEnvironment)
{
    EXPECT_EQ(DetermineLanguage(nullptr, 7), 0);
}

// The dialogs speak German (the texts' own language) unless a string set
// makes another language the display language; the engine follows them.
TEST(DialogLanguageTest, GermanUnlessAnotherLanguageIsShown)
{
    EXPECT_EQ(DialogLanguageId(nullptr, 9), LangGerman);
    TLngEnvironment env;
    EXPECT_EQ(DialogLanguageId(&env, 9), LangGerman);
    EXPECT_EQ(DialogLanguageId(&env, 7), LangGerman);
    auto set = std::make_unique<TLngStringSet>();
    set->AddText(LangEnglish, "Dokument", "Document");
    env.StringSets.Add(std::move(set));
    EXPECT_EQ(DialogLanguageId(&env, 12), LangEnglish);

    EXPECT_EQ(LanguageTag(LangGerman), QByteArray("de"));
    EXPECT_EQ(LanguageTag(LangEnglish), QByteArray("en"));
    EXPECT_EQ(LanguageTag(0), QByteArray());
    EXPECT_EQ(LanguageTag(12), QByteArray());
    EXPECT_EQ(AcceptLanguageFor("de"), QByteArray("de-DE,de;q=0.9"));
    EXPECT_EQ(AcceptLanguageFor("en"), QByteArray("en-US,en;q=0.9"));
    EXPECT_EQ(AcceptLanguageFor(""), QByteArray());
}

TEST(TranslateStringTest, RegisteredTranslationIsUsed)
{
    TLngEnvironment env;
    auto set = std::make_unique<TLngStringSet>();
    set->AddText(9, "Dokument", "Document");
    env.StringSets.Add(std::move(set));

    TLngStrRec rec;
    TranslateString(&env, rec, "Dokument", 7);
    // An English-only set makes English the display language.
    EXPECT_EQ(env.CurrentLanguage, 9);
    EXPECT_EQ(rec.Text, QByteArray("Document"));
    EXPECT_EQ(rec.LanguageId, 9);

    TranslateString(&env, rec, "Unbekannt", 7);
    EXPECT_EQ(rec.Text, QByteArray("Unbekannt"));
    EXPECT_EQ(rec.LanguageId, 7);

    TranslateString(&env, rec, "Dokument", 176);
    EXPECT_EQ(rec.Text, QByteArray("Dokument"));
    EXPECT_EQ(rec.LanguageId, 176);
}

TEST(ForgetComponentTest, RemovesFromTheBindingAboveIt)
{
    QObject form;
    QObject panel(&form);
    QObject label(&panel);
    QObject other;

    TLngEnvironment env;
    auto unrelated = std::make_unique<TLngComponentBinding>(&other);
    unrelated->Components = {&label};
    auto binding = std::make_unique<TLngComponentBinding>(&form);
    binding->Components = {&panel, &label};
    TLngComponentBinding* formBinding = binding.get();
    TLngComponentBinding* otherBinding = unrelated.get();
    env.ComponentBindings.Add(std::move(unrelated));
    env.ComponentBindings.Add(std::move(binding));

    ForgetComponent(&env, &label);
    EXPECT_FALSE(formBinding->Contains(&label));
    EXPECT_TRUE(formBinding->Contains(&panel));
    // Only the binding of a form above the component is searched.
    EXPECT_TRUE(otherBinding->Contains(&label));
}

TEST(ForgetComponentTest, NothingToDoWithoutBindings)
{
    TLngEnvironment env;
    QObject label;
    ForgetComponent(&env, &label);
    ForgetComponent(&env, nullptr);
    ForgetComponent(nullptr, &label);
    EXPECT_EQ(env.ComponentBindings.Count(), 0);
}

TEST(LngEnvironmentTest, InitCreatesOneEnvironment)
{
    InitLngEnvironment();
    TLngEnvironment* first = LngEnvironment;
    ASSERT_NE(first, nullptr);
    InitLngEnvironment();
    EXPECT_EQ(LngEnvironment, first);
    EXPECT_EQ(LngEnvironment->FallbackLanguage, 9);
}

TEST(PreparePdfSaveDialogTest, FirstUseWithoutSuggestion)
{
    TLngEnvironment env;
    TPdfSaveDialogState dialog;
    PreparePdfSaveDialog(dialog, "", TPathStyle::Posix, &env);
    EXPECT_TRUE(dialog.Created);
    EXPECT_TRUE(dialog.OverwritePrompt);
    EXPECT_EQ(dialog.Title, QByteArray("PDF speichern"));
    EXPECT_EQ(dialog.Filter, QByteArray("PDF (*.pdf)|*.pdf"));
    EXPECT_EQ(dialog.DefaultExt, QByteArray(".pdf"));
    EXPECT_EQ(dialog.FileName, QByteArray("Dokument"));
}

TEST(PreparePdfSaveDialogTest, TitleIsGermanWhateverTheUserLanguage)
{
    for (const std::uint8_t user : {7, 9, 12}) {
        const std::uint8_t saved = UserLanguageId;
        UserLanguageId = user;
        TPdfSaveDialogState dialog;
        PreparePdfSaveDialog(dialog, "", TPathStyle::Posix, nullptr);
        TLngEnvironment env;
        TPdfSaveDialogState withEnv;
        PreparePdfSaveDialog(withEnv, "", TPathStyle::Posix, &env);
        UserLanguageId = saved;
        EXPECT_EQ(dialog.Title, QByteArray("PDF speichern"));
        EXPECT_EQ(withEnv.Title, QByteArray("PDF speichern"));
        EXPECT_EQ(withEnv.FileName, QByteArray("Dokument"));
    }
}

// One use of the dialog: the suggestion given, and what the user then chose
// (empty: the proposal was taken as shown).
struct DialogUse {
    QByteArray suggested;
    QByteArray proposed;
    QByteArray chosen;
};

struct DialogCase {
    const char* name;
    TPathStyle style;
    std::vector<DialogUse> uses;
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

class PdfDialogSequenceTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(PdfDialogSequenceTest, ProposedNames)
{
    TLngEnvironment env;
    TPdfSaveDialogState dialog;
    int step = 0;
    for (const auto& use : GetParam().uses) {
        PreparePdfSaveDialog(dialog, use.suggested, GetParam().style, &env);
        EXPECT_EQ(dialog.FileName, use.proposed) << "use " << step;
        if (!use.chosen.isEmpty())
            dialog.FileName = use.chosen;
        ++step;
    }
    EXPECT_EQ(dialog.Title, QByteArray("PDF speichern"));
    EXPECT_EQ(dialog.DefaultExt, QByteArray(".pdf"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PdfDialogSequenceTest, ::testing::Values(
    DialogCase{"SuggestedTwice", TPathStyle::Posix,
               {{"Bericht.pdf", "Bericht.pdf", ""}, {"Bericht.pdf", "Bericht", ""}}},
    DialogCase{"EmptyLaterKeepsTheChosenName", TPathStyle::Posix,
               {{"Bericht.pdf", "Bericht.pdf", "/home/me/out/Monat.pdf"}, {"", "Monat", ""}}},
    DialogCase{"UpperCaseExtension", TPathStyle::Posix,
               {{"", "Dokument", ""}, {"SCAN.PDF", "SCAN", ""}, {"x.Pdf", "x", ""}}},
    DialogCase{"OtherExtensionLeavesTheName", TPathStyle::Posix,
               {{"Bericht.pdf", "Bericht.pdf", ""}, {"Bild.png", "Bericht.pdf", ""},
                {"ohne", "Bericht.pdf", ""}}},
    DialogCase{"FirstUseKeepsAnyExtension", TPathStyle::Posix, {{"Bild.png", "Bild.png", ""}}},
    DialogCase{"PosixPathPart", TPathStyle::Posix,
               {{"/tmp/a\\b.pdf", "a\\b.pdf", ""}, {"/tmp/x:y.pdf", "x:y", ""}}},
    DialogCase{"WindowsPathPart", TPathStyle::Windows,
               {{"C:\\out\\Bericht.pdf", "Bericht.pdf", ""}, {"D:Plan.PDF", "Plan", ""},
                {"", "Plan", "C:\\Users\\me\\Final.pdf"}, {"", "Final", ""}}},
    DialogCase{"LeadingDotIsTheName", TPathStyle::Posix,
               {{"", "Dokument", ""}, {".pdf", "Dokument", ""}, {"a.b.pdf", "a.b", ""}}}));

} // namespace
} // namespace lv
