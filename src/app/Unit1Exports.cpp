// TForm1: the page exports of the Datei and Browser menus.
#include "app/Unit1.h"

#include "browser/WebViewUnit.h"
#include "core/ExportNamesUnit.h"
#include "core/FileCtrl2.h"
#include "ui/BasicsWinUnit.h"
#include "ui/WebViewSimpleFrameUnit.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace lv {

namespace {

// The frame whose page an export takes, when it has a running browser.
TWebViewSimpleFrame* ExportFrame(TWebViewSimpleFrame* frame)
{
    // The tests run left to right, so a null frame is never dereferenced, and callers have a
    // single pointer to check before they use WebView.
    return frame && frame->Browser() && frame->WebView ? frame : nullptr;
}

} // namespace

// The dialog picks the file, then SaveAsPdf starts the job and the outcome arrives through
// OnPdfWritten. A cancelled dialog gives an empty name and ends the export without a message.
void TForm1::SavePdfMenuClick()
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
    QPointer<TForm1> self(this);
    // Set before SaveAsPdf, so the handler is in place whenever the result comes. It holds a copy
    // of the file name and a QPointer, because the form may be gone by then; success stays silent.
    frame->WebView->OnPdfWritten = [self, file](bool ok, const QString&) {
        if (self && !ok)
            self->ShowStatusMessage("Die PDF-Datei konnte nicht gespeichert werden: " + file.toUtf8());
    };
    if (!frame->WebView->SaveAsPdf(file.toUtf8()))
        ShowStatusMessage("Die PDF-Datei konnte nicht erzeugt werden.");
}

void TForm1::SaveScreenshotMenuClick()
{
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    if (!frame)
        return;
    // SaveHtmlMenuClick uses the same dialog, so the suffix is set on each run; otherwise a
    // screenshot after an HTML export would still default to html.
    SaveDialog1->setDefaultSuffix(QStringLiteral("png"));
    SaveDialog1->selectFile(QString::fromUtf8(ProposedPngFileName(frame->DocumentTitle)));
    const QString file = RunFileDialog(SaveDialog1);
    if (file.isEmpty())
        return;
    QCoreApplication::processEvents();
    if (!ExportFrame(frame))
        return;
    StartScreenshot(frame, file.toUtf8(),
                    "Der Screenshot konnte nicht gespeichert werden: " + file.toUtf8());
}

void TForm1::ScreenshotClipboardMenuClick()
{
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    if (!frame)
        return;
    StartScreenshot(frame, QByteArray(),
                    "Der Screenshot konnte nicht in die Zwischenablage kopiert werden.");
}

// Shared by both screenshot commands, which differ here only in file name and message. Frame must
// have passed ExportFrame, as WebView is used unchecked.
void TForm1::StartScreenshot(TWebViewSimpleFrame* Frame, const QByteArray& FileName,
                             const QByteArray& FailedMessage)
{
    QPointer<TForm1> self(this);
    Frame->WebView->OnScreenshotWritten = [self, FailedMessage](bool ok, const QString&) {
        if (self && !ok)
            self->ShowStatusMessage(FailedMessage);
    };
    // Assigned even when empty: a clipboard capture after a saved one could otherwise still carry
    // the earlier file name.
    Frame->WebView->ScreenshotFileName = FileName;
    if (!Frame->WebView->CaptureScreenshot(0))
        ShowStatusMessage("Screenshot konnte nicht erzeugt werden.");
}

void TForm1::SaveHtmlMenuClick()
{
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    if (!frame)
        return;
    SaveDialog1->setDefaultSuffix(QStringLiteral("html"));
    SaveDialog1->selectFile(
        QString::fromUtf8(ProposedHtmlFileName(frame->Address, frame->DocumentTitle)));
    const QString file = RunFileDialog(SaveDialog1);
    if (file.isEmpty())
        return;
    SaveHtmlTo(file.toUtf8());
}

// The return value tells only whether the script started; the file is written once
// HtmlSourceReceived gets the page's text.
bool TForm1::SaveHtmlTo(const QByteArray& FileName)
{
    // Must be set before the script runs: the callback passes on only the slot, and
    // HtmlSourceReceived takes the target from this member.
    HtmlSaveFileName = FileName;
    QCoreApplication::processEvents();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    QPointer<TForm1> self(this);
    // With no usable frame the && stops before RunScript, so started is false and the user gets
    // the same message as for a script that did not start.
    const bool started = frame
        && frame->WebView->RunScript(QString::fromUtf8(SaveHtmlScript), [self](TScriptExecutionRec* slot) {
               if (self)
                   self->HtmlSourceReceived(slot);
           });
    if (!started)
        ShowStatusMessage("Die Seite konnte nicht gespeichert werden.");
    return started;
}

void TForm1::HtmlSourceReceived(TScriptExecutionRec* Slot)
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
    // Nothing is written for empty content, so an existing file keeps its text.
    if (content.isEmpty())
        return;
    if (WriteStringToFile(QString::fromUtf8(HtmlSaveFileName), content) != rOk)
        ShowStatusMessage("Die HTML-Datei konnte nicht gespeichert werden: " + HtmlSaveFileName);
}

} // namespace lv
