/*
 * Keeps one PDF save dialog for the whole run, remembers the folder used last and gives file
 * dialogs their side places and localized columns. The dialog and PdfSaveDialogState belong
 * together: the state is reset when a dialog is created, and on later calls it is first brought up
 * to date from the dialog and then used to work out the next name. The remembered folder is
 * separate from both and takes effect when StartDialogInFolder is called.
 */
#include "ui/FileDialogs.h"

#include "core/Files.h"
#include "core/Localization.h"
#include "core/PdfSaveDialogState.h"
#include "core/Strings.h"
#include "core/UserFolders.h"
#include "ui/ToolkitSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QUrl>

namespace lv {

namespace {

// Becomes null by itself when the dialog is deleted, which is how GetPdfSaveDialog knows to build
// a new one.
QPointer<QFileDialog> PdfSaveDialog;
TPdfSaveDialogState PdfSaveDialogState;

// "Text|pattern|Text|pattern" as Qt's name filters, "Text (pattern)".
QStringList NameFilters(const QByteArray& filter)
{
    const QStringList parts = DecodeUtf8(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Takes text and pattern in pairs; a last part without a partner is dropped.
    // "PDF|*.pdf|Web|*.htm;*.html" gives "PDF (*.pdf)" and "Web (*.htm *.html)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // A text that already shows its pattern in brackets is kept, so "PDF (*.pdf)" does not get
        // the pattern twice.
        filters << (parts[i].contains(QLatin1Char('(') + patterns + QLatin1Char(')'))
                        ? parts[i]
                        : parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

} // namespace

QFileDialog* GetPdfSaveDialog(const QByteArray& suggestedName)
{
    if (!PdfSaveDialog) {
        KeepToolkitSettingsInMemory();
        PdfSaveDialogState = {};
        PreparePdfSaveDialog(PdfSaveDialogState, suggestedName, DefaultPathStyle);
        const TPdfSaveDialogState& state = PdfSaveDialogState;
        auto* dialog = new QFileDialog(nullptr);
        PdfSaveDialog = dialog;
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // Qt's option is the negative of the state's flag: a wanted overwrite prompt means
        // DontConfirmOverwrite is off.
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !state.OverwritePrompt);
        dialog->setWindowTitle(QCoreApplication::translate("PdfSaveDialog", state.Title.constData()));
        dialog->setNameFilters(NameFilters(state.Filter));
        QString suffix = DecodeUtf8(state.DefaultExt);
        if (suffix.startsWith(QLatin1Char('.')))
            suffix.remove(0, 1);
        dialog->setDefaultSuffix(suffix);
        dialog->selectFile(DecodeUtf8(state.FileName));
        PrepareFileDialog(dialog);
        // The dialog has no parent to delete it, so it is freed before the application object
        // goes. Using the dialog as context removes this connection with it, so a dialog created
        // afresh does not leave an old one behind.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog, [] { FreePdfSaveDialog(); });
        return dialog;
    }
    // The name the dialog holds now: the one chosen or shown last time, with
    // the default suffix the dialog adds to a name without one.
    const QString current = PdfSaveDialog->selectedFiles().value(0);
    // When the dialog reports no file, the name held in the state remains the starting point.
    if (!current.isEmpty())
        PdfSaveDialogState.FileName = current.toUtf8();
    // Only a changed name goes into the field, so a name shown without its
    // suffix stays as it is shown.
    const QByteArray before = PdfSaveDialogState.FileName;
    PreparePdfSaveDialog(PdfSaveDialogState, suggestedName, DefaultPathStyle);
    if (PdfSaveDialogState.FileName != before)
        PdfSaveDialog->selectFile(DecodeUtf8(PdfSaveDialogState.FileName));
    return PdfSaveDialog;
}

namespace {

QString LastDialogFolder;

// The dialog's file list with sizes and dates in the program's language.
class TLocalizedFileModel final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Replaces only the displayed text of the size and date columns; other roles, other columns
    // and the sizes of folders come from the source model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        // The index belongs to this proxy, while QFileSystemModel's size, date and folder queries
        // need an index of its own.
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case SizeColumn:
            if (files->isDir(source))
                return QIdentityProxyModel::data(index, role);
            // SI units count in thousands, with one decimal: 1500000 bytes show as 1.5 MB, written
            // with the locale's decimal sign.
            return ProgramLocale().formattedDataSize(files->size(source), 1, QLocale::DataSizeSIFormat);
        case DateColumn:
            return ProgramLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    static constexpr int SizeColumn = 1; // QFileSystemModel's columns
    static constexpr int DateColumn = 3;
};

} // namespace

QString DialogStartFolder()
{
    if (!LastDialogFolder.isEmpty())
        return LastDialogFolder;
    const QString documents = DocumentsFolder();
    return QFileInfo(documents).isDir() ? documents : UserHomeFolder();
}

void ForgetDialogFolder()
{
    LastDialogFolder.clear();
}

void RememberDialogFolder(const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    const QFileInfo info(chosenPath);
    // A file still to be written is no folder, so its parent is noted: "/home/u/a.pdf" gives
    // "/home/u", while an existing folder is noted itself.
    LastDialogFolder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

void StartDialogInFolder(QFileDialog* dialog)
{
    // The name field keeps its text (with or without a suffix) as it is.
    if (dialog)
        dialog->setDirectory(DialogStartFolder());
}

void PrepareFileDialog(QFileDialog* dialog)
{
    // The bare "file:" URL is what QFileDialog shows as the computer.
    QList<QUrl> places{QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(UserHomeFolder())};
    const QString documents = UserFolder(QStandardPaths::DocumentsLocation);
    // Documents is left out when it does not exist or is the home folder itself, which would then
    // be listed twice.
    if (!documents.isEmpty() && QFileInfo(documents).isDir() && documents != UserHomeFolder())
        places << QUrl::fromLocalFile(documents);
    dialog->setSidebarUrls(places);
    // The model is a child of the dialog and is deleted with it.
    dialog->setProxyModel(new TLocalizedFileModel(dialog));
}

void FreePdfSaveDialog()
{
    // Deleting null does nothing, so calls without a dialog or repeated calls are harmless. The
    // pointer clears itself, and the saved state is reset when the next dialog is created.
    delete PdfSaveDialog.data();
}

} // namespace lv
