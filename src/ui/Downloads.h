#pragma once

#include "ui/PageRequests.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// Downloads the user starts on a page: the save dialog "Datei speichern
// unter ...", progress in the message panel for downloads that take longer
// than a second, and the result.

namespace lv {

class TWVBrowser;

// The downloads of one browser that run now: given a target and neither
// finished, failed nor cancelled yet. A child of its browser.
class TDownloadList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Download id -> the target's file name.
    QHash<int, QString> Names;
signals:
    // A download started or ended.
    void Changed();
};

// Installs the download answers on browser; dialogs open over dialogParent.
void WatchDownloads(TWVBrowser& browser, QWidget* dialogParent, TPageReport report);

// The running downloads of browser; null before WatchDownloads.
TDownloadList* DownloadsOf(const TWVBrowser& browser);
// Cancels every running download of browser. Each ends as cancelled, its
// partial file removed, and is reported as such.
void CancelDownloads(TWVBrowser& browser);

// Chooses the target instead of the dialog: gets the proposed absolute path,
// returns the chosen one; empty = cancelled.
using TSaveDialogHook = std::function<QString(const QString& proposedPath)>;
TSaveDialogHook SetSaveDialogHook(TSaveDialogHook hook);

} // namespace lv
