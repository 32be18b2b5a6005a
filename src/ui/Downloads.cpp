/*
 * Turns a browser's download signals into a save dialog, progress texts and a list of running
 * downloads. The DownloadStarting handler settles the target path and enters the download's id in
 * two places: a table shared by both handlers and the TDownloadList that hangs under the browser.
 * The DownloadChanged handler finds the id in that table, reports progress or the outcome, and
 * removes it from both at the end. CancelDownloads works from the list's ids, so it reaches just
 * those downloads that were given a target.
 */
#include "ui/Downloads.h"

#include "core/DownloadNames.h"
#include "core/Policy.h"
#include "core/UserFolders.h"
#include "engine/EngineBrowser.h"
#include "ui/FileDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace lv {

namespace {

// Progress shows for downloads that take longer than this, at most this often.
constexpr qint64 ProgressAfterMs = 1000;
constexpr qint64 ProgressEveryMs = 500;

TSaveDialogHook& SaveHook()
{
    static TSaveDialogHook hook;
    return hook;
}

QString AskTarget(QWidget* parent, const QString& proposed)
{
    // The hook is copied before the call, so a hook that replaces itself through SetSaveDialogHook
    // does not destroy the function being run.
    if (auto hook = SaveHook())
        return hook(proposed);
    const QFileInfo target(proposed);
    QFileDialog dialog(parent, QCoreApplication::translate("Downloads", "Datei speichern unter ..."),
                       target.absolutePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(target.fileName());
    PrepareFileDialog(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // An empty selection yields an empty string, which the caller treats like a cancelled dialog.
    return dialog.selectedFiles().value(0);
}

struct TRunning {
    QString Name;
    QElapsedTimer Started;
    // Starts one interval in the past, so the throttle cannot hold back the first report: at 1000
    // ms the gap is 1000 - (-500) = 1500.
    qint64 LastReportMs = -ProgressEveryMs;
};

} // namespace

TDownloadList* DownloadsOf(const TWVBrowser& browser)
{
    // The list has no object name and is found by type; only direct children count, so a list
    // deeper in the object tree is not taken for this browser's own.
    return browser.findChild<TDownloadList*>(QString(), Qt::FindDirectChildrenOnly);
}

void CancelDownloads(TWVBrowser& browser)
{
    if (TDownloadList* list = DownloadsOf(browser))
        for (const int id : list->Names.keys())
            browser.CancelDownload(id);
}

void WatchDownloads(TWVBrowser& browser, QWidget* dialogParent, TPageReport report)
{
    // The handlers hold guarded pointers because the parent widget or the list may be deleted
    // while the connections or an open dialog still exist.
    QPointer<QWidget> parent(dialogParent);
    auto running = std::make_shared<QHash<int, TRunning>>();
    QPointer<TDownloadList> list = DownloadsOf(browser);
    if (!list)
        list = new TDownloadList(&browser);
    // The context object limits the life of both connections: when it is destroyed, Qt drops the
    // handlers and with them the shared table.
    QObject* context = dialogParent ? static_cast<QObject*>(dialogParent) : &browser;
    QObject::connect(&browser, &TWVBrowser::DownloadStarting, context,
                     [parent, running, list, report](TWVDownloadStartingEventArgs& args) {
        // The administrator's policy may refuse downloads: cancelled, and said so.
        if (!ProgramPolicy().Downloads) {
            if (report)
                report(QCoreApplication::translate("Downloads", "Downloads sind vom Administrator gesperrt: %1")
                           .arg(args.SuggestedFileName).toUtf8());
            return;
        }
        QString folder = UserFolder(QStandardPaths::DownloadLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = UserHomeFolder();
        const QString proposed = QDir(folder).filePath(ProposedDownloadFileName(args.SuggestedFileName));
        const QString chosen = AskTarget(parent.data(), proposed);
        // A relative path, which a hook could return, counts as cancelled too. TargetPath stays
        // unset and the id enters neither table.
        if (chosen.isEmpty() || !QFileInfo(chosen).isAbsolute())
            return; // cancelled: so is the download
        args.TargetPath = chosen;
        TRunning entry;
        entry.Name = QFileInfo(chosen).fileName();
        entry.Started.start();
        running->insert(args.Id, entry);
        if (list) {
            list->Names.insert(args.Id, entry.Name);
            emit list->Changed();
        }
    });
    QObject::connect(&browser, &TWVBrowser::DownloadChanged, context,
                     [running, report, list](const TWVDownloadChangedEventArgs& args) {
        // Downloads refused by the policy or cancelled in the dialog were not entered, so their
        // later state changes end here without a report.
        auto it = running->find(args.Id);
        if (it == running->end())
            return;
        QString text;
        switch (args.State) {
        case TWVDownloadState::dsInProgress: {
            const qint64 now = it->Started.elapsed();
            // With changes at 900, 1000, 1300 and 1500 ms, those at 1000 and 1500 are reported:
            // 900 is too early and 1300 is only 300 ms after the last report.
            if (now < ProgressAfterMs || now - it->LastReportMs < ProgressEveryMs)
                return;
            it->LastReportMs = now;
            text = QCoreApplication::translate("Downloads", "Download: %1 %2")
                       .arg(it->Name, DownloadProgressText(args.ReceivedBytes, args.TotalBytes));
            break;
        }
        case TWVDownloadState::dsCompleted:
            text = QCoreApplication::translate("Downloads", "Download abgeschlossen: %1").arg(it->Name);
            break;
        case TWVDownloadState::dsCancelled:
            text = QCoreApplication::translate("Downloads", "Download abgebrochen: %1").arg(it->Name);
            break;
        case TWVDownloadState::dsFailed:
            text = QCoreApplication::translate("Downloads", "Download fehlgeschlagen: %1: %2")
                       .arg(it->Name, args.Reason.isEmpty()
                                          ? QCoreApplication::translate("Downloads", "unbekannter Fehler")
                                          : args.Reason);
            break;
        }
        const bool ended = args.State != TWVDownloadState::dsInProgress;
        // Erased only after the switch has read the name through the iterator, which is invalid
        // from here on.
        if (ended)
            running->erase(it);
        if (report)
            report(text.toUtf8());
        // remove() tells whether the id was listed, so Changed is emitted only for a real change.
        if (ended && list && list->Names.remove(args.Id))
            emit list->Changed();
    });
}

TSaveDialogHook SetSaveDialogHook(TSaveDialogHook hook)
{
    // Hands back the hook installed before, so a caller can restore it later.
    return std::exchange(SaveHook(), std::move(hook));
}

} // namespace lv
