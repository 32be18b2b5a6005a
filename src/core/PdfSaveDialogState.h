#pragma once

#include "core/Files.h"

#include <QByteArray>

namespace lv {

// The settings of the one shared PDF save dialog, kept apart from the dialog
// widget, which takes them over before each use and hands the chosen file
// back in FileName.
struct TPdfSaveDialogState {
    bool Created = false;          // prepared once; later calls keep the rest
    bool OverwritePrompt = false;  // ask before replacing an existing file
    QByteArray Title;              // the German text; shown through translate("PdfSaveDialog", ...)
    QByteArray Filter;             // "PDF (*.pdf)|*.pdf"
    QByteArray DefaultExt;         // with its leading dot
    QByteArray FileName;           // proposed now, or chosen last time
};

// Prepares the dialog for the next use. First use: title "PDF speichern",
// the filter, ".pdf", and as file name the file-name part of suggestedName
// (extension included), or "Dokument" (in the program's language) without a
// suggestion. Later uses: the
// file-name part of suggestedName, or of the name the dialog holds when none
// is given, becomes the file name without its extension when that extension
// is ".pdf" in any case; otherwise the file name stays. The default extension
// puts ".pdf" back when the user confirms.
void PreparePdfSaveDialog(TPdfSaveDialogState& dialog, const QByteArray& suggestedName, TPathStyle style);

} // namespace lv
