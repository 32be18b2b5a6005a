#pragma once

#include "engine/EngineEvents.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// The window's answers to what a page asks of the user: permissions are
// refused and reported once per page, an address for another program is
// opened only after a question that defaults to "Nein", and a server's
// log-in is asked for in a dialog. Hooks let tests answer instead of the
// dialogs and take the place of the program start.

namespace lv {

class TWVBrowser;

// Shows a one-line report on the page (the frame's message panel).
using TPageReport = std::function<void(const QByteArray& text)>;

// Installs the answers on browser. Dialogs open over dialogParent; report
// receives the permission refusals and the downloads' progress and results
// (ui/Downloads.h). Handlers installed later may replace
// these (the hidden conversion asks nothing).
void WatchPageRequests(TWVBrowser& browser, QWidget* dialogParent, TPageReport report);

// The name of what a page asked for, in the program's language ("Kamera",
// "Standort", ...).
QString PermissionName(TWVPermissionKind kind);

// Answers "Externes Programm öffnen?" (text names scheme and target) instead
// of the dialog; true = open.
using TExternalQuestionHook = std::function<bool(const QString& text)>;
// Starts the outside program for an address instead of the desktop.
using TExternalLaunchHook = std::function<bool(const QUrl& url)>;
// Fills in the log-in instead of the dialog; false = cancelled. host and
// realm as the dialog would show them; refused counts the answers the
// server has just turned down for them, userName holds the last one's name.
using TLoginHook = std::function<bool(const QString& host, const QString& realm, bool proxy, int refused,
                                      QString& userName, QString& password)>;

// How often a server may turn down a log-in in a row before the program
// stops asking and leaves the server's refusal on the page.
inline constexpr int MaxLoginRefusals = 3;

// Each installs a hook and returns the one it replaces; empty = the real thing.
TExternalQuestionHook SetExternalQuestionHook(TExternalQuestionHook hook);
TExternalLaunchHook SetExternalLaunchHook(TExternalLaunchHook hook);
TLoginHook SetLoginHook(TLoginHook hook);

} // namespace lv
