#include "ui/WindowHelpers.h"
#include "core/Files.h"
#include <QDir>
#include <QFileInfo>

#include "core/PdfSaveDialogState.h"
#include "core/Strings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QSettings>

namespace lv {

TFrameBase::TFrameBase(QWidget* parent)
    : QWidget(parent)
{
}

bool IsForm(const QWidget* w)
{
    return w && w->isWindow() && !qobject_cast<const TFrameBase*>(w);
}

void CenterInParent(QWidget* control)
{
    if (!control || control->isWindow())
        return;
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return;
    const int w = control->width();
    const int h = control->height();
    control->setGeometry((parent->width() - w) / 2, (parent->height() - h) / 2, w, h);
}

namespace {

// The widget's own Enabled and Visible settings, not what it inherits: a child
// hidden only because its window is not shown yet still counts as visible.
bool OwnSettingsAllow(const QWidget* w)
{
    const QWidget* parent = w->isWindow() ? nullptr : w->parentWidget();
    if (!parent)
        return w->isEnabled() && w->isVisible();
    return w->isEnabledTo(parent) && w->isVisibleTo(parent);
}

} // namespace

bool IsFocusable(const QWidget* control)
{
    for (const QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (!OwnSettingsAllow(w))
            return false;
        if (IsForm(w))
            return true;
    }
    return false;
}

bool FocusIfPossible(QWidget* control)
{
    if (!IsFocusable(control))
        return false;
    // A form is brought forward; a control inside an inactive window becomes
    // that window's focus widget and gets the focus when the window activates.
    if (IsForm(control))
        control->activateWindow();
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

QWidget* FindParentFrameOrForm(QWidget* control)
{
    for (QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (qobject_cast<TFrameBase*>(w) || IsForm(w))
            return w;
    }
    return nullptr;
}

bool RunProgram(const QString& programPath, const QString& parameters,
                quint16 showCommand, bool wait)
{
    Q_UNUSED(showCommand);
    if (programPath.isEmpty())
        return false;
    // The program path goes to the process as one argument of its own, so
    // blanks (and quotes) in it need no quoting.
    QProcess process;
    process.setProgram(programPath);
    process.setArguments(QProcess::splitCommand(parameters));
    const int slash = programPath.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        process.setWorkingDirectory(programPath.left(slash + 1));
    process.setStandardInputFile(QProcess::nullDevice());
    if (!wait)
        return process.startDetached();
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return true;
}

namespace {

QPointer<QFileDialog> PdfSaveDialog;
TPdfSaveDialogState PdfSaveDialogState;

// "Text|pattern|Text|pattern" as Qt's name filters, "Text (pattern)".
QStringList NameFilters(const QByteArray& filter)
{
    const QStringList parts = DecodeUtf8(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (parts[i].contains(QLatin1Char('(') + patterns + QLatin1Char(')'))
                        ? parts[i]
                        : parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

} // namespace

int InstallToolkitTranslations(const QByteArray& language)
{
    const QString tag = QString::fromLatin1(language);
    if (tag.isEmpty() || tag == QLatin1String("en") || !QCoreApplication::instance())
        return 0;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    int installed = 0;
    for (const char* module : {"qtbase", "qtwebengine"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QLatin1String(module) + QLatin1Char('_') + tag, folder)
            && QCoreApplication::installTranslator(translator)) {
            ++installed;
        } else {
            delete translator;
        }
    }
    return installed;
}

void KeepToolkitSettingsInMemory()
{
    // A folder below a device file: no one, root included, can create it, so
    // every write fails quietly and every read finds nothing.
    const QString nowhere = QStringLiteral("/dev/null/lanternview-settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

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
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !state.OverwritePrompt);
        dialog->setWindowTitle(DecodeUtf8(state.Title));
        dialog->setNameFilters(NameFilters(state.Filter));
        QString suffix = DecodeUtf8(state.DefaultExt);
        if (suffix.startsWith(QLatin1Char('.')))
            suffix.remove(0, 1);
        dialog->setDefaultSuffix(suffix);
        dialog->selectFile(DecodeUtf8(state.FileName));
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog, [] { FreePdfSaveDialog(); });
        return dialog;
    }
    // The name the dialog holds now: the one chosen or shown last time, with
    // the default suffix the dialog adds to a name without one.
    const QString current = PdfSaveDialog->selectedFiles().value(0);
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

} // namespace

QString DialogStartFolder()
{
    if (!LastDialogFolder.isEmpty())
        return LastDialogFolder;
    const QString documents = DocumentsFolder();
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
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
    LastDialogFolder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

void StartDialogInFolder(QFileDialog* dialog)
{
    // The name field keeps its text (with or without a suffix) as it is.
    if (dialog)
        dialog->setDirectory(DialogStartFolder());
}

void FreePdfSaveDialog()
{
    delete PdfSaveDialog.data();
}

} // namespace lv
