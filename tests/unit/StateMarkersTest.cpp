#include "core/StateMarkers.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

struct MarkerCase {
    TFrameState state;
    const char* markers;
};

void PrintTo(const MarkerCase& c, std::ostream* os)
{
    *os << c.state.Blocked << (c.state.Offline ? "_offline" : "") << (c.state.ScriptOff ? "_jsoff" : "")
        << (c.state.BlockerOff ? "_blockeroff" : "") << "_zoom" << c.state.ZoomPercent;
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
               "12 blockiert \xC2\xB7 Offline \xC2\xB7 JS aus \xC2\xB7 Blocker aus \xC2\xB7 Zoom 90 %"}));

TEST(StateMarkers, TitleLineAndTabToolTip)
{
    EXPECT_EQ(FrameTitleLine("Seite", ""), QByteArray("Seite"));
    EXPECT_EQ(FrameTitleLine("", "Offline"), QByteArray("Offline"));
    EXPECT_EQ(FrameTitleLine("Seite", "3 blockiert"), QByteArray("Seite \xE2\x80\x94 3 blockiert"));
    EXPECT_EQ(TabToolTipText("Seite", 0), QByteArray("Seite"));
    EXPECT_EQ(TabToolTipText("Seite", 3), QByteArray("Seite\n3 blockiert"));
    EXPECT_EQ(TabToolTipText("", 1), QByteArray("1 blockiert"));
}

} // namespace
} // namespace lv
