#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <QtGlobal>

class QFileDialog;

// Helpers over the widget tree and the process start, and the shared PDF save
// dialog.
//
// Forms and frames: a form is a top-level widget (a window) that is not a
// frame; a frame is a TFrameBase, a reusable group of controls that is placed
// into a window (the browser frames and the tab bar derive from it). Qt makes
// every widget without a parent a window, so a frame that sits on no window
// still counts as a frame, never as a form.

namespace lv {

class TFrameBase : public QWidget {
    Q_OBJECT
public:
    explicit TFrameBase(QWidget* parent = nullptr);
};

// Installs the toolkit's own translations for a language (a tag, "de"; the
// program's is ProgramLanguageTag): the buttons of message boxes and the file and
// print dialogs (qtbase) and the engine view's context menu (qtwebengine),
// read from the toolkit's translations folder. Returns how many were
// installed: none for English, the toolkit's own language, or when the
// files are missing (then the toolkit stays English).
int InstallToolkitTranslations(const QByteArray& language);

// Whether w is a form in the sense above.
bool IsForm(const QWidget* w);

// Moves control to the middle of its parent's client area, keeping its size
// (quotients truncated toward zero; a control larger than its parent gets a
// negative left or top). Windows have no parent area and stay where they are.
void CenterInParent(QWidget* control);

// Whether control and every widget above it up to its form are enabled and
// not hidden by their own setting, and the form is shown. False without a form.
bool IsFocusable(const QWidget* control);

// Gives control the keyboard focus when IsFocusable holds; a control in an
// inactive window becomes that window's focus widget for its next activation.
bool FocusIfPossible(QWidget* control);

// The first frame or form met walking up from control itself; null for none.
QWidget* FindParentFrameOrForm(QWidget* control);

// Starts program with parameters, split at blanks outside double quotes, in the
// program's own folder. The process gets no standard input; its output goes
// where ours goes. showCommand is the window state the caller asks for; the
// window system decides how a new program's window shows, so it is not used.
// With wait the call blocks until the process ends. True when it started.
bool RunProgram(const QString& programPath, const QString& parameters,
                quint16 showCommand, bool wait);

// Points the toolkit's own settings (the file dialogs' history, last folder
// and view, which Qt writes to ~/.config/QtProject.conf when a dialog is
// freed) at a place that cannot be written, so they live in memory only and
// nothing of a session is written outside the user-data folder. Process-wide;
// called before any dialog exists.
void KeepToolkitSettingsInMemory();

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

// Frees the shared dialog; the next GetPdfSaveDialog starts afresh. Called when
// the application quits.
void FreePdfSaveDialog();

} // namespace lv
