#include "core/StateMarkers.h"

#include <gtest/gtest.h>

#include <QString>

namespace lv {
namespace {

struct MarkerCase {
    TFrameState state;
    const char* markers;
};

void PrintTo(const MarkerCase& c, std::ostream* os)
{
    *os << c.state.Blocked << (c.state.Offline ? "_offline" : "") << (c.state.ScriptOff ? "_jsoff" : "")
        << (c.state.BlockerOff ? "_blockeroff" : "") << "_zoom" << c.state.ZoomPercent
        << (c.state.Editing ? "_editing" : "");
}

class StateMarkersTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(StateMarkersTest, InFixedOrderOnlyWhatApplies)
{
    EXPECT_EQ(FrameStateMarkers(GetParam().state), QByteArray(GetParam().markers));
}

INSTANTIATE_TEST_SUITE_P(Cases, StateMarkersTest, ::testing::Values(
    MarkerCase{{0, false, false, false}, ""},
    MarkerCase{{3, false, false, false}, "3 blockiert"},
    MarkerCase{{-1, false, false, false}, ""},
    MarkerCase{{0, true, false, false}, "Offline"},
    MarkerCase{{0, false, true, false}, "JS aus"},
    MarkerCase{{0, false, false, true}, "Blocker aus"},
    MarkerCase{{0, false, false, false, 125}, "Zoom 125 %"},
    MarkerCase{{0, false, false, false, 0}, ""},
    MarkerCase{{12, true, true, true, 90},
               "12 blockiert \xC2\xB7 Offline \xC2\xB7 JS aus \xC2\xB7 Blocker aus \xC2\xB7 Zoom 90 %"},
    MarkerCase{{0, false, false, false, 100, true}, "Bearbeiten"},
    MarkerCase{{2, true, false, false, 100, true}, "Bearbeiten \xC2\xB7 2 blockiert \xC2\xB7 Offline"}));

TEST(StateMarkers, TitleLineAndTabToolTip)
{
    EXPECT_EQ(FrameTitleLine("Seite", ""), QByteArray("Seite"));
    EXPECT_EQ(FrameTitleLine("", "Offline"), QByteArray("Offline"));
    EXPECT_EQ(FrameTitleLine("Seite", "3 blockiert"), QByteArray("Seite \xE2\x80\x94 3 blockiert"));
    // A marker that says what the title says is not repeated.
    EXPECT_EQ(FrameTitleLine("Offline", "Offline"), QByteArray("Offline"));
    EXPECT_EQ(FrameTitleLine("offline", "3 blockiert \xC2\xB7 Offline \xC2\xB7 JS aus"),
              QByteArray("offline \xE2\x80\x94 3 blockiert \xC2\xB7 JS aus"));
    EXPECT_EQ(FrameTitleLine("Offline-Karten", "Offline"), QByteArray("Offline-Karten \xE2\x80\x94 Offline"));
    EXPECT_EQ(TabToolTipText("Seite", 0), QByteArray("Seite"));
    EXPECT_EQ(TabToolTipText("Seite", 3), QByteArray("Seite\n3 blockiert"));
    EXPECT_EQ(TabToolTipText("", 1), QByteArray("1 blockiert"));
}

// What the window caption, the tab and the title line make of a page's
// title and address: one table for the cases a user meets.
struct CaptionCase {
    const char* title;    // as the engine reports it
    const char* address;  // the page's address
    const char* shown;    // ShownTitle: the title line and the tab's title
    const char* caption;  // WindowCaptionTitle of the shown title (" — Lanternview" follows)
    const char* tab;      // TabCaptionText
};

void PrintTo(const CaptionCase& c, std::ostream* os)
{
    *os << '"' << c.title << "\" at " << c.address;
}

class CaptionTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTest, TitleCaptionAndTab)
{
    const CaptionCase& c = GetParam();
    const QByteArray shown = ShownTitle(c.title, c.address);
    EXPECT_EQ(shown, QByteArray(c.shown));
    EXPECT_EQ(WindowCaptionTitle(shown, "Lanternview"), QByteArray(c.caption));
    EXPECT_EQ(TabCaptionText(shown, c.address), QString::fromUtf8(c.tab));
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptionTest, ::testing::Values(
    CaptionCase{"Beispiel", "https://example.test/", "Beispiel", "Beispiel", "Beispiel"},
    // The start page names the program already; the caption does not twice.
    CaptionCase{"Lanternview \xE2\x80\x93 Startseite", "about:blank", "Lanternview \xE2\x80\x93 Startseite",
                "Startseite", "Lanternview \xE2\x80\x93 Startseite"},
    CaptionCase{"Lanternview: Info", "about:blank", "Lanternview: Info", "Info", "Lanternview: Info"},
    CaptionCase{"Lanternview", "about:blank", "Lanternview", "Lanternview", "Lanternview"},
    CaptionCase{"Lanternviewer \xE2\x80\x93 x", "about:blank", "Lanternviewer \xE2\x80\x93 x",
                "Lanternviewer \xE2\x80\x93 x", "Lanternviewer \xE2\x80\x93 x"},
    // A blank tab: no title, no page; its tab still says what it is.
    CaptionCase{"", "", "", "", "Neuer Tab"},
    CaptionCase{"", "about:blank", "", "", "Neuer Tab"},
    // No title yet: the tab shows the address as a person reads it.
    CaptionCase{"", "file:///tmp/a%20b.html", "", "", "/tmp/a b.html"},
    CaptionCase{"", "https://example.test/a%20b", "", "", "https://example.test/a b"},
    // The engine names a page without a title (a missing file's error page)
    // by its encoded address, or its tail: shown decoded.
    CaptionCase{"file:///tmp/kein%20Ordner/a%20b.html", "file:///tmp/kein%20Ordner/a%20b.html",
                "/tmp/kein Ordner/a b.html", "/tmp/kein Ordner/a b.html", "/tmp/kein Ordner/a b.html"},
    CaptionCase{"a%20b.html", "file:///tmp/a%20b.html", "a b.html", "a b.html", "a b.html"},
    CaptionCase{"example.test/a%20b", "https://example.test/a%20b", "example.test/a b", "example.test/a b",
                "example.test/a b"},
    // A title of the page's own with a percent sign stays as it is.
    CaptionCase{"100%20 sicher", "https://example.test/", "100%20 sicher", "100%20 sicher", "100%20 sicher"}));

} // namespace
} // namespace lv
