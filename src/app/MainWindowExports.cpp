// TMainWindow: the page exports of the Datei and Browser menus.
#include "app/MainWindow.h"

#include "browser/WebView.h"
#include "core/ExportNames.h"
#include "core/Files.h"
#include "ui/WindowHelpers.h"
#include "ui/SimpleBrowserFrame.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace lv {

namespace {

// The frame whose page an export takes, when it has a running browser.
TWebViewSimpleFrame* ExportFrame(TWebViewSimpleFrame* frame)
{
    return frame && frame->Browser() && frame->WebView ? frame : nullptr;
}

} // namespace

void TMainWindow::SavePdfMenuClick()
{
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    if (!frame)
        return;
    const QString file = RunFileDialog(GetPdfSaveDialog(ProposedPdfFileName(frame->DocumentTitle)));
    if (file.isEmpty())
        return;
    QCoreApplication::processEvents();
    if (!ExportFrame(frame))
        return;
    QPointer<TMainWindow> self(this);
    frame->WebView->OnPdfWritten = [self, file](bool ok, const QString&) {
        if (self && !ok)
            self->ShowStatusMessage("Die PDF-Datei konnte nicht gespeichert werden: " + file.toUtf8());
    };
    if (!frame->WebView->SaveAsPdf(file.toUtf8()))
        ShowStatusMessage("Die PDF-Datei konnte nicht erzeugt werden.");
}

void TMainWindow::SaveScreenshotMenuClick()
{
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    if (!frame)
        return;
    ExportFileDialog()->setDefaultSuffix(QStringLiteral("png"));
    ExportFileDialog()->selectFile(QString::fromUtf8(ProposedPngFileName(frame->DocumentTitle)));
    const QString file = RunFileDialog(ExportFileDialog());
    if (file.isEmpty())
        return;
    QCoreApplication::processEvents();
    if (!ExportFrame(frame))
        return;
    StartScreenshot(frame, file.toUtf8(),
                    "Der Screenshot konnte nicht gespeichert werden: " + file.toUtf8());
}

void TMainWindow::ScreenshotClipboardMenuClick()
{
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    if (!frame)
        return;
    StartScreenshot(frame, QByteArray(),
                    "Der Screenshot konnte nicht in die Zwischenablage kopiert werden.");
}

void TMainWindow::StartScreenshot(TWebViewSimpleFrame* Frame, const QByteArray& FileName,
                             const QByteArray& FailedMessage)
{
    QPointer<TMainWindow> self(this);
    Frame->WebView->OnScreenshotWritten = [self, FailedMessage](bool ok, const QString&) {
        if (self && !ok)
            self->ShowStatusMessage(FailedMessage);
    };
    Frame->WebView->ScreenshotFileName = FileName;
    if (!Frame->WebView->CaptureScreenshot(0))
        ShowStatusMessage("Screenshot konnte nicht erzeugt werden.");
}

void TMainWindow::SaveHtmlMenuClick()
{
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    if (!frame)
        return;
    ExportFileDialog()->setDefaultSuffix(QStringLiteral("html"));
    ExportFileDialog()->selectFile(
        QString::fromUtf8(ProposedHtmlFileName(frame->Address, frame->DocumentTitle)));
    const QString file = RunFileDialog(ExportFileDialog());
    if (file.isEmpty())
        return;
    SaveHtmlTo(file.toUtf8());
}

bool TMainWindow::SaveHtmlTo(const QByteArray& FileName)
{
    HtmlSaveFileName = FileName;
    QCoreApplication::processEvents();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    QPointer<TMainWindow> self(this);
    const bool started = frame
        && frame->WebView->RunScript(QString::fromUtf8(SaveHtmlScript), [self](TScriptExecutionRec* slot) {
               if (self)
                   self->HtmlSourceReceived(slot);
           });
    if (!started)
        ShowStatusMessage("Die Seite konnte nicht gespeichert werden.");
    return started;
}

void TMainWindow::HtmlSourceReceived(TScriptExecutionRec* Slot)
{
    if (HtmlSaveFileName.isEmpty() || !Slot)
        return;
    // A script that failed in the page delivers no document (its result is
    // an error or null): saving that text would replace the file with garbage.
    if (Slot->ErrorCode != 0 || Slot->ResultJson.trimmed() == QLatin1String("null")) {
        ShowStatusMessage("Die Seite konnte nicht gespeichert werden.");
        return;
    }
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    const QByteArray content = SavedHtmlContent(Slot->ResultJson, frame ? frame->Address : QByteArray());
    if (content.isEmpty())
        return;
    if (WriteStringToFile(QString::fromUtf8(HtmlSaveFileName), content) != rOk)
        ShowStatusMessage("Die HTML-Datei konnte nicht gespeichert werden: " + HtmlSaveFileName);
}

} // namespace lv
