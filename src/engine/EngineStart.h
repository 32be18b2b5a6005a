// What every engine of the program starts with, whichever backend runs it.
#pragma once

#include <QString>
#include <QStringList>

namespace lv {

// The Chromium switches that keep the engine from calling home: no
// background networking, updates, sync, safe-browsing lists, pings or
// metrics uploads, and no throttling of hidden pages.
const QStringList& QuietEngineSwitches();

// Chromium cannot run its sandbox as root, and switching it off is the
// user's decision, never ours: as root without QTWEBENGINE_DISABLE_SANDBOX=1
// this is the reason the engine does not start; empty otherwise.
QString SandboxRefusal();

} // namespace lv
