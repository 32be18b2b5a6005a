/*
 * Runs ShortenText over a table of texts, limits and results, then checks that a text within its
 * limit keeps its buffer.
 */
#include "core/ShortenText.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

struct ShortenCase {
    const char* text;
    // Counted in code points, without the dots: "abcd" at 3 becomes "abc...", six characters long.
    int max;
    const char* expected;
};

class ShortenTextTest : public ::testing::TestWithParam<ShortenCase> {};

TEST_P(ShortenTextTest, CutsByCodePoints)
{
    const auto& c = GetParam();
    EXPECT_EQ(ShortenText(QByteArray(c.text), c.max), QByteArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortenTextTest, ::testing::Values(
    ShortenCase{"", 25, ""},
    ShortenCase{"abc", 3, "abc"},
    ShortenCase{"abcd", 3, "abc..."},
    // Byte length decides whether to cut: five umlauts are ten bytes.
    ShortenCase{"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", 5, "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"},
    ShortenCase{"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4x", 5, "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4..."},
    // A 4-byte emoji is never split.
    ShortenCase{"a\xF0\x9F\x98\x80" "bc", 2, "a\xF0\x9F\x98\x80..."},
    ShortenCase{"abc", 0, "..."}));

TEST(ShortenTextTest, UnchangedTextIsTheSameString)
{
    const QByteArray s("short title");
    // Both sides are const char*, so this compares addresses, not text: an equal copy in a new
    // buffer would fail.
    EXPECT_EQ(ShortenText(s, 80).constData(), s.constData());
}

} // namespace
} // namespace lv
