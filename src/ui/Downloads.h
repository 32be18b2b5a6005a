#pragma once

#include "ui/PageRequests.h"

#include <QString>

#include <functional>

class QWidget;

// Downloads the user starts on a page: the save dialog "Datei speichern
// unter ...", progress in the message panel for downloads that take longer
// than a second, and the result.

namespace lv {

class TWVBrowser;

// Installs the download answers on browser; dialogs open over dialogParent.
void WatchDownloads(TWVBrowser& browser, QWidget* dialogParent, TPageReport report);

// Chooses the target instead of the dialog: gets the proposed absolute path,
// returns the chosen one; empty = cancelled.
using TSaveDialogHook = std::function<QString(const QString& proposedPath)>;
TSaveDialogHook SetSaveDialogHook(TSaveDialogHook hook);

} // namespace lv
