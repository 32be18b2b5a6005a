#include "core/BrowserConfig.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace lv {
namespace {

static_assert(!std::is_copy_constructible_v<TWebViewConfigRec>, "the record is shared by address, never copied");

TEST(WebViewConfigRec, StartsZeroed)
{
    const TWebViewConfigRec config;
    EXPECT_TRUE(config.LoaderDllPath.isEmpty());
    EXPECT_TRUE(config.UserDataFolder.isEmpty());
    EXPECT_FALSE(config.Offline);
    EXPECT_FALSE(config.ScriptDisabled);
    EXPECT_FALSE(config.AdBlockEnabled);
    EXPECT_EQ(config.BlockList, nullptr);
    EXPECT_EQ(config.RequestLog, nullptr);
    EXPECT_FALSE(config.UserDataFolderSet);
    EXPECT_FALSE(config.StartFailed);
}

// Counts its own destruction, to see that the record frees the log's entries.
class TCountedLogObj : public TLogObj {
public:
    explicit TCountedLogObj(int& freed) : FFreed(freed) {}
    ~TCountedLogObj() override { ++FFreed; }

private:
    int& FFreed;
};

TEST(WebViewConfigRec, FreesItsListAndLogWithItsEntries)
{
    int freed = 0;
    {
        TWebViewConfigRec config;
        ASSERT_TRUE(LoadBlockListText(config, "127.0.0.1 a.test\n"));
        config.RequestLog = std::make_unique<TObjectOwnerList>();
        config.RequestLog->Add(std::make_unique<TCountedLogObj>(freed));
        config.RequestLog->Add(std::make_unique<TCountedLogObj>(freed));
    }
    EXPECT_EQ(freed, 2);
}

} // namespace
} // namespace lv
