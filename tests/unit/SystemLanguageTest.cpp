/*
 * Checks the mapping from Qt languages to Windows primary language numbers, and that the user's
 * language goes through the same mapping.
 */
#include "core/SystemLanguage.h"

#include <gtest/gtest.h>

using namespace lv;

TEST(WindowsPrimaryLanguageId, Table)
{
    EXPECT_EQ(WindowsPrimaryLanguageId(QLocale::German), 7);
    EXPECT_EQ(WindowsPrimaryLanguageId(QLocale::English), 9);
    // The C locale names no language and counts as English.
    EXPECT_EQ(WindowsPrimaryLanguageId(QLocale::C), 9);
    EXPECT_EQ(WindowsPrimaryLanguageId(QLocale::French), 0x0C);
    EXPECT_EQ(WindowsPrimaryLanguageId(QLocale::Spanish), 0x0A);
    EXPECT_EQ(WindowsPrimaryLanguageId(QLocale::Japanese), 0x11);
    EXPECT_EQ(WindowsPrimaryLanguageId(QLocale::Serbian), 0x1A);
    // Zero is the answer for a language without a number.
    EXPECT_EQ(WindowsPrimaryLanguageId(QLocale::Esperanto), 0);
}

TEST(ReadUserLanguageId, FollowsTheSystemLocale)
{
    // The expected value is computed, so the test holds on a machine of any language.
    EXPECT_EQ(ReadUserLanguageId(), WindowsPrimaryLanguageId(QLocale::system().language()));
}
