#pragma once

#include "core/BlockList.h"
#include "core/RequestLog.h"

#include <QString>

#include <cstdint>

#include <functional>
#include <memory>

// The browser configuration of one window: what every tab starts with, the
// block list and the request log the request handling consults and fills,
// and the event handlers each new engine browser receives. The window, tab
// bar, browser control and engine types are only named here, so the block
// list and the log that take this record stay free of the upper layers.

class QObject;

namespace lv {

class TWebView;
class TWebViewForm;
class TTabBarFrame_Base;
class TWVBrowser;
class TWVNewWindowRequestedEventArgs;

// Browser events that tell only that something changed: the sending object
// (the engine browser's component) and the engine browser that raised it.
using TWVBrowserNotifyEvent = std::function<void(QObject* Sender, TWVBrowser* Browser)>;

// A page asks for a new window. The arguments give the requested address and
// take a handled flag; a handled request opens no engine window of its own.
using TWVNewWindowRequestedEvent =
    std::function<void(QObject* Sender, TWVBrowser* Browser, TWVNewWindowRequestedEventArgs* Args)>;

// The pointer is over a link (its address) or has left it (empty).
using TWVLinkHoveredEvent = std::function<void(TWVBrowser* Browser, const QString& Uri)>;

// Shared by address by all browser controls of a window, never copied: a
// switch the window changes is seen by every control at its next use. All
// fields start zeroed (online, JavaScript on, nothing blocked, no log).
struct TWebViewConfigRec {
    TWebViewConfigRec() = default;
    // Frees the block list and the log with their entries.
    ~TWebViewConfigRec();
    TWebViewConfigRec(const TWebViewConfigRec&) = delete;
    TWebViewConfigRec& operator=(const TWebViewConfigRec&) = delete;

    TWebView* Owner = nullptr;          // control that owns and frees the record; none for a window's
    TWebViewForm* Form = nullptr;       // window the record belongs to
    TTabBarFrame_Base* TabBar = nullptr; // that window's tab bar
    QString LoaderDllPath;              // engine helper's full path; empty = found by the system
    QString UserDataFolder;             // engine's user-data folder; empty = engine's default
    bool Offline = false;               // new browsers start offline
    bool ScriptDisabled = false;        // new browsers start with JavaScript off
    bool AdBlockEnabled = false;        // the block list is in force
    std::unique_ptr<TBlockList> BlockList;         // none, or a list with at least one entry
    std::unique_ptr<TRequestLog> RequestLog;       // none until the first request
    std::uint16_t LastTabNumber = 0;    // the number the last browser control got (NextTabNumber)
    TWVBrowserNotifyEvent OnSourceChanged;
    TWVBrowserNotifyEvent OnDocumentTitleChanged;
    TWVBrowserNotifyEvent OnNavigationCompleted;
    TWVNewWindowRequestedEvent OnNewWindowRequested;
    TWVBrowserNotifyEvent OnLoadingStateChanged;
    TWVLinkHoveredEvent OnLinkHovered;
    bool UserDataFolderSet = false;     // the user-data folder is emptied when a control is destroyed
    bool ProfilePerBrowser = false;     // each new browser gets a profile of its own, in memory only
    bool StartFailed = false;           // starting the engine failed
};

// The number the log gives the next tab of this configuration: 1, 2, ...,
// after 65,535 starting again at 1 (never NoTab).
std::uint16_t NextTabNumber(TWebViewConfigRec& Config);

} // namespace lv
