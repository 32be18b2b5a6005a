/*
 * Pins down two properties of TWebViewConfigRec: it cannot be copied, which is checked at compile
 * time, and a default-constructed record starts with empty paths, cleared flags and null pointers
 * for the block list and request log.
 */
#include "core/BrowserConfig.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace lv {
namespace {

static_assert(!std::is_copy_constructible_v<TWebViewConfigRec>, "the record is shared by address, never copied");

TEST(WebViewConfigRec, StartsZeroed)
{
    const TWebViewConfigRec config;
    EXPECT_TRUE(config.HelperProcessPath.isEmpty());
    EXPECT_TRUE(config.UserDataFolder.isEmpty());
    EXPECT_FALSE(config.Offline);
    EXPECT_FALSE(config.ScriptDisabled);
    EXPECT_FALSE(config.AdBlockEnabled);
    EXPECT_EQ(config.BlockList, nullptr);
    EXPECT_EQ(config.RequestLog, nullptr);
    EXPECT_FALSE(config.UserDataFolderSet);
    EXPECT_FALSE(config.StartFailed);
}

} // namespace
} // namespace lv
