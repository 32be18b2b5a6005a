#pragma once

#include <QByteArray>
#include <QString>

class QFileDialog;

// The file dialogs' shared state: the one PDF save dialog and the folder
// the dialogs start in.

namespace lv {

// The one save dialog for PDF files, created on the first call and kept with
// its settings and last file name; the caller runs it and reads the chosen file
// from selectedFiles(). suggestedName may be empty or carry a folder. Never null.
QFileDialog* GetPdfSaveDialog(const QByteArray& suggestedName);

// The folder the file dialogs start in: the one used last in this run, else
// the documents folder (the home folder while that does not exist). Kept in
// memory only.
QString DialogStartFolder();
// Notes the folder of a chosen file (or a chosen folder itself); an empty
// path changes nothing.
void RememberDialogFolder(const QString& chosenPath);
// Forgets the folder used last, as a new run starts (for tests).
void ForgetDialogFolder();
// Opens dialog in DialogStartFolder(); the name in its field stays.
void StartDialogInFolder(QFileDialog* dialog);
// Every file dialog of the program: the places at its side are the computer
// and the user's home (the toolkit's own choice would name the engine's home,
// see UserFolders.h), and sizes and dates are written in the program's
// language, not the system's.
void PrepareFileDialog(QFileDialog* dialog);

// Frees the shared dialog; the next GetPdfSaveDialog starts afresh. Called when
// the application quits.
void FreePdfSaveDialog();

} // namespace lv
