#pragma once

#include "core/AllowList.h"
#include "core/BlockList.h"
#include "core/RequestLog.h"

#include <QString>

#include <cstdint>

#include <memory>

// The browser configuration of one window: what every tab starts with, and
// the block list and the request log the request handling consults and
// fills. It knows nothing of the window, the controls or the engine.

namespace lv {

// Shared by address by all browser controls of a window, never copied: a
// switch the window changes is seen by every control at its next use. All
// fields start zeroed (online, JavaScript on, nothing blocked, no log).
struct TWebViewConfigRec {
    TWebViewConfigRec() = default;
    // Frees the block list and the log with their entries.
    ~TWebViewConfigRec();
    TWebViewConfigRec(const TWebViewConfigRec&) = delete;
    TWebViewConfigRec& operator=(const TWebViewConfigRec&) = delete;

    QString HelperProcessPath;          // the engine's helper process; empty = where the engine looks
    QString UserDataFolder;             // engine's user-data folder; empty = engine's default
    bool Offline = false;               // new browsers start offline
    bool ScriptDisabled = false;        // new browsers start with JavaScript off
    bool AdBlockEnabled = false;        // the block list is in force
    std::unique_ptr<TBlockList> BlockList;         // none, or a list with at least one entry
    std::unique_ptr<TRequestLog> RequestLog;       // none until the first request
    // The administrator's allow-list: when set, only its hosts (and the
    // names below them) are reached, by requests and by connections alike.
    std::shared_ptr<const TAllowList> AllowList;
    bool LocalFilesRefused = false;     // the policy refuses file: addresses
    std::uint16_t LastTabNumber = 0;    // the number the last browser control got (NextTabNumber)
    bool UserDataFolderSet = false;     // the user-data folder is emptied when a control is destroyed
    bool StartFailed = false;           // starting the engine failed
};

// The number the log gives the next tab of this configuration: 1, 2, ...,
// after 65,535 starting again at 1 (never NoTab).
std::uint16_t NextTabNumber(TWebViewConfigRec& Config);

} // namespace lv
