/*
 * Follows the state of the PDF save dialog through repeated uses and checks the language values.
 * PreparePdfSaveDialog works out the proposed name from the new suggestion and from the name left
 * by the previous use, so one state object has to be carried from use to use.
 */
#include "core/PdfSaveDialogState.h"
#include "core/Localization.h"

#include <gtest/gtest.h>

#include <vector>

namespace lv {
namespace {

TEST(PreparePdfSaveDialogTest, FirstUseWithoutSuggestion)
{
    TPdfSaveDialogState dialog;
    PreparePdfSaveDialog(dialog, "", TPathStyle::Posix);
    EXPECT_TRUE(dialog.Created);
    EXPECT_TRUE(dialog.OverwritePrompt);
    EXPECT_EQ(dialog.Title, QByteArray("PDF speichern"));
    EXPECT_EQ(dialog.Filter, QByteArray("PDF (*.pdf)|*.pdf"));
    EXPECT_EQ(dialog.DefaultExt, QByteArray(".pdf"));
    // With neither a suggestion nor an earlier name, a fixed name is proposed, without an
    // extension.
    EXPECT_EQ(dialog.FileName, QByteArray("Dokument"));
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

// GoogleTest finds this by its name and parameter type, and then shows the case name instead of
// raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

class PdfDialogSequenceTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(PdfDialogSequenceTest, ProposedNames)
{
    TPdfSaveDialogState dialog;
    int step = 0;
    for (const auto& use : GetParam().uses) {
        PreparePdfSaveDialog(dialog, use.suggested, GetParam().style);
        EXPECT_EQ(dialog.FileName, use.proposed) << "use " << step;
        // Plays the user's choice by overwriting the name, from which the next round starts:
        // /home/me/out/Monat.pdf followed by an empty suggestion gives Monat.
        if (!use.chosen.isEmpty())
            dialog.FileName = use.chosen;
        ++step;
    }
    EXPECT_EQ(dialog.Title, QByteArray("PDF speichern"));
    EXPECT_EQ(dialog.DefaultExt, QByteArray(".pdf"));
}

// The first use keeps the suggested extension. Later uses accept only suggestions ending in .pdf,
// in any case, and drop that ending; others leave the name alone. Backslash and drive colon divide
// a path only in Windows style, so a\b.pdf stays whole under Posix.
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

TEST(ProgramLanguageTest, GermanAndItsHeader)
{
    EXPECT_EQ(ProgramLanguageTag(), QByteArray("de"));
    EXPECT_EQ(AcceptLanguageFor("de"), QByteArray("de-DE,de;q=0.9"));
    EXPECT_EQ(AcceptLanguageFor("en"), QByteArray("en-US,en;q=0.9"));
    // A language without an entry of its own is passed through unchanged.
    EXPECT_EQ(AcceptLanguageFor("fr"), QByteArray("fr"));
    EXPECT_TRUE(AcceptLanguageFor("").isEmpty());
}

} // namespace
} // namespace lv
