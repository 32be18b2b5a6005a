// TMainWindow: the start page beside the program and the folder listing.
#include "app/MainWindow.h"

#include "core/Policy.h"
#include "core/Strings.h"
#include "engine/EngineBrowser.h"
#include "ui/WebViewSimpleFrame.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace lv {

// An empty result means that no template is installed, so callers test the path and not the file.
QString TMainWindow::StartPageTemplatePath() const
{
    const QString path = ProgramFolderPath + QLatin1String("libs/StartPage-Template.html");
    return QFileInfo(path).isFile() ? path : QString();
}

QString TMainWindow::StartPagePath() const
{
    const QString own = ProgramFolderPath + QLatin1String("StartPage.html");
    if (QFileInfo(own).isFile())
        return own;
    return StartPageTemplatePath();
}

// TemplateOnly skips both the policy's start address and the user's own page. Otherwise the policy
// address comes first, then StartPage.html, then the template. False means that no frame could be
// had, that the chosen page was not opened, or that only a blank page is shown.
bool TMainWindow::ShowStartPage(bool TemplateOnly)
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return false;
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    if (!frame)
        return false;
    // The administrator's start address is the home page too.
    if (!TemplateOnly && !ProgramPolicy().StartUrl.isEmpty())
        return OpenAddress(frame, ProgramPolicy().StartUrl);
    const QString path = TemplateOnly ? StartPageTemplatePath() : StartPagePath();
    if (!path.isEmpty() && !ProgramPolicy().LocalFiles) {
        // Local files are refused to pages, not the program's own start page:
        // it is shown from memory.
        QFile file(path);
        // An unreadable file, or one of 1 MiB or more, is not loaded into memory and falls through
        // to the navigation by path below.
        if (frame->Browser() && file.open(QIODevice::ReadOnly) && file.size() < 1024 * 1024)
            return frame->Browser()->NavigateToString(DecodeUtf8(file.readAll()));
    }
    if (!path.isEmpty()) {
        frame->Navigate(path.toUtf8());
        return true;
    }
    // With neither file present the frame is still emptied, and false tells the caller that no
    // start page was found.
    frame->Navigate("about:blank");
    return false;
}

void TMainWindow::SelectFolderMenuClick()
{
    if (!CommandOffered(TCommand::SelectFolder))
        return;
    HideStatusMessage();
    QString folder = AskForFile(ListFolderDialog());
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Comes after the dialog, so cancelling it leaves the tabs as they were.
    if (!EnsureBrowser())
        return;
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->Navigate(folder.toUtf8());
}

} // namespace lv
