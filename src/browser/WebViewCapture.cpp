// The browser control's PDF and screenshot jobs: started here, finished in
// the engine's completion events, written as whole files.
#include "browser/WebView.h"

#include "core/Files.h"
#include "core/Strings.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <utility>

namespace lv {

namespace {

QString WriteFailure(const QByteArray& fileName, TStandardResult result)
{
    return QStringLiteral("The file cannot be written: %1 (%2)")
        .arg(DecodeUtf8(fileName), QString::fromLatin1(StandardResultName(result)));
}

} // namespace

bool TWebView::SaveAsPdf(const QByteArray& fileName, TFileWrittenEvent onWritten)
{
    if (fileName.isEmpty() || !Browser || !Browser->Initialized())
        return false;
    PdfFileName = fileName;
    FPdfJobWritten = std::move(onWritten);
    // Held by this control and called by it only.
    return StartPdfJob([this](QIODevice* stream) { WritePdfFile(stream); }, true);
}

bool TWebView::PrintToPdf(TPdfHandler handler)
{
    return StartPdfJob(std::move(handler), false);
}

bool TWebView::StartPdfJob(TPdfHandler handler, bool writesFile)
{
    if (handler) {
        FPdfHandler = std::move(handler);
        FPdfHandlerWritesFile = writesFile;
    }
    if (!FPdfHandler || !Browser || !Browser->Initialized())
        return false;
    return Browser->PrintToPdfStream();
}

void TWebView::PdfStreamCompleted(TWVBrowser* /*sender*/, bool ok, QIODevice* stream)
{
    if (!FPdfHandler)
        return;
    if (!ok || !stream) {
        // The file name stays for the next job; the caller hears of the failure.
        if (FPdfHandlerWritesFile && !PdfFileName.isEmpty())
            ReportPdf(false, QStringLiteral("The browser could not create the PDF."));
        return;
    }
    QBuffer pdf;
    pdf.open(QIODevice::ReadWrite);
    QByteArray chunk(PdfReadChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 read = stream->read(chunk.data(), PdfReadChunk);
        if (read <= 0)
            break;
        pdf.write(chunk.constData(), read);
    }
    pdf.seek(0);
    const TPdfHandler handler = FPdfHandler; // may be replaced during the call
    handler(&pdf);
}

void TWebView::WritePdfFile(QIODevice* stream)
{
    if (!stream)
        return;
    const QByteArray pdf = stream->readAll();
    if (pdf.isEmpty()) {
        if (!PdfFileName.isEmpty())
            ReportPdf(false, QStringLiteral("The browser delivered an empty PDF."));
        return;
    }
    if (PdfFileName.isEmpty())
        return;
    const QByteArray fileName = PdfFileName;
    const TStandardResult result = WriteStringToFile(DecodeUtf8(fileName), pdf);
    PdfFileName.clear();
    ReportPdf(result == rOk, result == rOk ? QString() : WriteFailure(fileName, result));
}

void TWebView::ReportPdf(bool ok, const QString& error)
{
    // The job's own handler is used once; taken out, since the call may free this control.
    if (FPdfJobWritten) {
        const TFileWrittenEvent handler = std::exchange(FPdfJobWritten, {});
        handler(ok, error);
        return;
    }
    emit PdfWritten(ok, error);
}

bool TWebView::CaptureScreenshot(int imageFormat, TFileWrittenEvent onWritten)
{
    if (!Browser || !Browser->Initialized())
        return false;
    // The engine writes into the pending capture's stream until it reports
    // back; only a stream whose browser is gone may be dropped.
    if (CaptureStream && FCaptureBrowser)
        return false;
    CaptureStream = std::make_unique<QBuffer>();
    CaptureStream->open(QIODevice::ReadWrite);
    FCaptureBrowser = Browser;
    FCaptureFileName = ScreenshotFileName;
    FCaptureWritten = std::move(onWritten);
    if (!Browser->CapturePreview(imageFormat, CaptureStream.get())) {
        CaptureStream.reset();
        FCaptureFileName.clear();
        FCaptureWritten = nullptr;
        return false;
    }
    return true;
}

void TWebView::CaptureCompleted(TWVBrowser* /*sender*/, bool ok)
{
    if (!CaptureStream)
        return;
    const std::unique_ptr<QBuffer> stream = std::move(CaptureStream);
    const QByteArray fileName = std::exchange(FCaptureFileName, QByteArray());
    if (!ok || stream->size() == 0) {
        ReportScreenshot(false, QStringLiteral("The browser could not take the screenshot."));
        return;
    }
    stream->seek(0);
    if (fileName.isEmpty()) {
        const bool ok = CopyPngToClipboard(stream.get());
        ReportScreenshot(ok, ok ? QString() : QStringLiteral("The screenshot cannot be put on the clipboard."));
        return;
    }
    const TStandardResult result = WriteStringToFile(DecodeUtf8(fileName), stream->data());
    // A name set for a later capture stays for that one.
    if (ScreenshotFileName == fileName)
        ScreenshotFileName.clear();
    ReportScreenshot(result == rOk, result == rOk ? QString() : WriteFailure(fileName, result));
}

void TWebView::ReportScreenshot(bool ok, const QString& error)
{
    if (FCaptureWritten) {
        const TFileWrittenEvent handler = std::exchange(FCaptureWritten, {});
        handler(ok, error);
        return;
    }
    emit ScreenshotWritten(ok, error);
}

bool TWebView::CopyPngToClipboard(QIODevice* stream)
{
    if (!stream || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QImage image;
    if (!image.loadFromData(stream->readAll(), "PNG"))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setImage(image);
    return true;
}

} // namespace lv
