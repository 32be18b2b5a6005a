/*
 * Fills in the PDF save dialog's settings before a use. The Created flag splits the work: the
 * first call sets everything, later calls touch the file name alone, so the chosen name carries
 * over.
 */
#include "core/PdfSaveDialogState.h"

#include <QCoreApplication>

namespace lv {

namespace {

QByteArray FileNamePart(const QByteArray& path, TPathStyle style)
{
    // Searches from the end; a path ending in a separator gives an empty name. On Windows
    // "C:a.pdf" gives "a.pdf".
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const char c = path[i];
        if (c == '/' || (style == TPathStyle::Windows && (c == '\\' || c == ':')))
            return path.mid(i + 1);
    }
    return path;
}

} // namespace

void PreparePdfSaveDialog(TPdfSaveDialogState& dialog, const QByteArray& suggestedName, TPathStyle style)
{
    if (!dialog.Created) {
        dialog.Created = true;
        dialog.OverwritePrompt = true;
        dialog.Title = QByteArray(QT_TRANSLATE_NOOP("PdfSaveDialog", "PDF speichern"));
        dialog.Filter = QByteArrayLiteral("PDF (*.pdf)|*.pdf");
        dialog.DefaultExt = QByteArrayLiteral(".pdf");
        if (suggestedName.isEmpty()) {
            dialog.FileName = QCoreApplication::translate("PdfSaveDialog", "Dokument").toUtf8();
        } else {
            dialog.FileName = FileNamePart(suggestedName, style);
        }
        return;
    }

    const QByteArray name = FileNamePart(suggestedName.isEmpty() ? dialog.FileName : suggestedName, style);
    // A dot that starts the name (".pdf" alone) is the name, not an extension.
    const qsizetype dot = name.lastIndexOf('.');
    // "b/Report.PDF" becomes "Report"; for "b/notes.txt" FileName keeps its former value.
    if (dot > 0 && name.mid(dot).compare(".pdf", Qt::CaseInsensitive) == 0)
        dialog.FileName = name.left(dot);
}

} // namespace lv
