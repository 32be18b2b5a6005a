#pragma once

#include "core/RequestLog.h"

#include <QByteArray>
#include <QUrl>

// The page a tab shows in place of a main document that was refused, so the
// user reads why (offline, the ad blocker's list, or the administrator's
// allow-list) instead of the engine's
// own English error page.

namespace lv {

// A German HTML page (UTF-8) naming the reason and the refused address (as
// the log writes it); the address and its host are HTML-escaped. rrNone gives an empty page.
QByteArray BuildRefusalPage(TRefusalReason reason, const QUrl& url);

} // namespace lv
