// TMainWindow: the page exports of the Datei and Browser menus.
#include "app/MainWindow.h"

#include "browser/WebView.h"
#include "core/ExportNames.h"
#include "core/Files.h"
#include "ui/FileDialogs.h"
#include "ui/WebViewSimpleFrame.h"
#include "core/Strings.h"

#include <QCoreApplication>
#include <QFileDialog>

#include <cerrno>

namespace lv {

namespace {

// The frame whose page an export takes, when it has a running browser.
TWebViewSimpleFrame* ExportFrame(TWebViewSimpleFrame* frame)
{
    // The tests run left to right, so a null frame is never dereferenced. Callers get either a
    // frame with both its browser and its WebView or null, on which they leave without a message.
    return frame && frame->Browser() && frame->WebView ? frame : nullptr;
}

// The name of a saved file as a confirmation shows it.
QString FileNameOf(const QByteArray& path)
{
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole name:
    // "/tmp/a.pdf" and "a.pdf" both give "a.pdf".
    return DecodeUtf8(path.mid(path.lastIndexOf('/') + 1));
}

} // namespace

namespace {

// Why a file could not be written, in the window's language; the system's
// own text (English where it has no other) for the rare cases.
QByteArray WriteErrorReason()
{
    switch (LastWriteError()) {
    // No recorded error gives an empty reason, which WithReason takes as the sign to add no
    // brackets.
    case 0: return {};
    case ENOENT: return TMainWindow::tr("Ordner nicht gefunden").toUtf8();
    case EACCES:
    case EPERM: return TMainWindow::tr("keine Berechtigung").toUtf8();
    case ENOSPC:
    case EDQUOT: return TMainWindow::tr("kein Platz mehr auf dem Datenträger").toUtf8();
    case EROFS: return TMainWindow::tr("Datenträger ist schreibgeschützt").toUtf8();
    case EISDIR: return TMainWindow::tr("ein Ordner dieses Namens besteht").toUtf8();
    case ENOTDIR: return TMainWindow::tr("ein Teil des Pfads ist kein Ordner").toUtf8();
    case ENAMETOOLONG: return TMainWindow::tr("Name zu lang").toUtf8();
    case EIO: return TMainWindow::tr("Ein-/Ausgabefehler").toUtf8();
    default: return LastWriteErrorText();
    }
}

} // namespace

// The reason is read at the moment of the call, so call this once the write has failed, not while
// the message is being prepared. With ENAMETOOLONG, "X" becomes "X (Name zu lang)"; with no error
// recorded it stays "X".
QByteArray WithReason(const QByteArray& message)
{
    const QByteArray reason = WriteErrorReason();
    return reason.isEmpty() ? message : message + " (" + reason + ")";
}

void TMainWindow::SavePdfMenuClick()
{
    if (!CommandOffered(TCommand::SavePdf))
        return;
    // Clears the message of an earlier command first, so that a cancelled dialog does not leave an
    // old result standing.
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    if (!frame)
        return;
    const QString file = AskForFile(GetPdfSaveDialog(ProposedPdfFileName(frame->DocumentTitle)));
    if (file.isEmpty())
        return;
    SavePdfTo(frame, file.toUtf8());
}

// Needs a frame whose WebView is set; it does not check this itself. The start-up conversion comes
// through here as well as the menu. Returning says nothing about success: the outcome arrives
// later in the callback.
void TMainWindow::SavePdfTo(TWebViewSimpleFrame* Frame, const QByteArray& FileName)
{
    // The job reports with its own file name, whatever else runs meanwhile.
    QPointer<TMainWindow> self(this);
    const QByteArray saved = tr("PDF gespeichert: %1").arg(FileNameOf(FileName)).toUtf8();
    const QByteArray failed =
        tr("Die PDF-Datei konnte nicht gespeichert werden: %1").arg(DecodeUtf8(FileName)).toUtf8();
    // Runs when the job ends, by which time the window may be gone; the QPointer is then null and
    // nothing is shown. A confirmation hides itself after a while, a failure stays until something
    // replaces or hides it.
    const auto written = [self, saved, failed](bool ok, const QString&) {
        if (!self)
            return;
        if (ok)
            self->ShowConfirmation(saved);
        else
            self->ShowStatusMessage(WithReason(failed));
    };
    // A job that could not be started is reported here, without a write reason, since no file was
    // attempted.
    if (!Frame->WebView->SaveAsPdf(FileName, written))
        ShowStatusMessage(tr("Die PDF-Datei konnte nicht erzeugt werden.").toUtf8());
}

void TMainWindow::SaveScreenshotMenuClick()
{
    if (!CommandOffered(TCommand::SaveScreenshot))
        return;
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    if (!frame)
        return;
    // Screenshot and HTML export share this one dialog, which is made once and kept. Title, suffix
    // and proposed name must therefore be set before each use, or those of the previous export
    // would show.
    ExportFileDialog()->setWindowTitle(ActionToolTip(Action(TCommand::SaveScreenshot)->text(), {}));
    ExportFileDialog()->setDefaultSuffix(QStringLiteral("png"));
    ExportFileDialog()->selectFile(DecodeUtf8(ProposedPngFileName(frame->DocumentTitle)));
    const QString file = AskForFile(ExportFileDialog());
    if (file.isEmpty())
        return;
    StartScreenshot(frame, file.toUtf8(),
                    tr("Der Screenshot konnte nicht gespeichert werden: %1").arg(file).toUtf8(),
                    tr("Screenshot gespeichert: %1").arg(FileNameOf(file.toUtf8())).toUtf8());
}

void TMainWindow::ScreenshotClipboardMenuClick()
{
    if (!CommandOffered(TCommand::ScreenshotClipboard))
        return;
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    if (!frame)
        return;
    // The empty file name is what selects the clipboard in StartScreenshot.
    StartScreenshot(frame, QByteArray(),
                    tr("Der Screenshot konnte nicht in die Zwischenablage kopiert werden.").toUtf8(),
                    tr("Screenshot in die Zwischenablage kopiert").toUtf8());
}

void TMainWindow::StartScreenshot(TWebViewSimpleFrame* Frame, const QByteArray& FileName,
                             const QByteArray& FailedMessage, const QByteArray& DoneMessage)
{
    QPointer<TMainWindow> self(this);
    const bool toFile = !FileName.isEmpty();
    const auto written = [self, FailedMessage, DoneMessage, toFile](bool ok, const QString&) {
        if (!self)
            return;
        // A reason is added only for a file: a clipboard copy writes none, so any recorded write
        // error would belong to something else.
        if (ok)
            self->ShowConfirmation(DoneMessage);
        else
            self->ShowStatusMessage(toFile ? WithReason(FailedMessage) : FailedMessage);
    };
    // CaptureScreenshot takes no target, so the file name has to be in place before the call. It
    // is set for the clipboard too, where the empty name replaces that of an earlier screenshot.
    Frame->WebView->ScreenshotFileName = FileName;
    if (!Frame->WebView->CaptureScreenshot(0, written))
        ShowStatusMessage(tr("Screenshot konnte nicht erzeugt werden.").toUtf8());
}

void TMainWindow::SaveHtmlMenuClick()
{
    if (!CommandOffered(TCommand::SaveHtml))
        return;
    HideStatusMessage();
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    if (!frame)
        return;
    ExportFileDialog()->setWindowTitle(ActionToolTip(Action(TCommand::SaveHtml)->text(), {}));
    ExportFileDialog()->setDefaultSuffix(QStringLiteral("html"));
    ExportFileDialog()->selectFile(
        DecodeUtf8(ProposedHtmlFileName(frame->Address, frame->DocumentTitle)));
    const QString file = AskForFile(ExportFileDialog());
    if (file.isEmpty())
        return;
    SaveHtmlTo(file.toUtf8());
}

// True means only that the script was started, not that a file exists; HtmlSourceReceived writes
// it and reports the outcome.
bool TMainWindow::SaveHtmlTo(const QByteArray& FileName)
{
    TWebViewSimpleFrame* frame = ExportFrame(ActiveBrowserFrame());
    // Target and header address belong to the page asked for now; another
    // tab may be active when the document arrives.
    const QByteArray address = frame ? frame->Address : QByteArray();
    QPointer<TMainWindow> self(this);
    // The && chain stops at the first failure, so a missing frame, an empty name and a script that
    // did not start all end in the same message below.
    const bool started = frame && !FileName.isEmpty()
        && frame->WebView->RunScript(DecodeUtf8(SaveHtmlScript), [self, FileName, address](TScriptExecutionRec* slot) {
               if (self)
                   self->HtmlSourceReceived(slot, FileName, address);
           });
    if (!started)
        ShowStatusMessage(tr("Die Seite konnte nicht gespeichert werden.").toUtf8());
    return started;
}

void TMainWindow::HtmlSourceReceived(TScriptExecutionRec* Slot, const QByteArray& FileName,
                                     const QByteArray& Address)
{
    if (!Slot)
        return;
    // A script that failed in the page delivers no document (its result is
    // an error or null): saving that text would replace the file with garbage.
    const QByteArray content = Slot->Ok && Slot->ResultJson.trimmed() != QLatin1String("null")
        ? SavedHtmlContent(Slot->ResultJson, Address)
        : QByteArray();
    // Also catches a document that SavedHtmlContent turned into nothing. Leaving before the write
    // keeps an existing file of that name as it was.
    if (content.isEmpty()) {
        ShowStatusMessage(tr("Die Seite konnte nicht gespeichert werden.").toUtf8());
        return;
    }
    if (WriteStringToFile(DecodeUtf8(FileName), content) != rOk) {
        ShowStatusMessage(WithReason(
            tr("Die HTML-Datei konnte nicht gespeichert werden: %1").arg(DecodeUtf8(FileName)).toUtf8()));
        return;
    }
    // Reached only after a successful write. It shows the bare file name, while the failure above
    // gives the full path.
    ShowConfirmation(tr("HTML gespeichert: %1").arg(FileNameOf(FileName)).toUtf8());
}

} // namespace lv
