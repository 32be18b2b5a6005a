// TMainWindow: the start page beside the program and the folder listing.
#include "app/MainWindow.h"

#include "ui/WebViewSimpleFrame.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace lv {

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

bool TMainWindow::ShowStartPage(bool TemplateOnly)
{
    HideStatusMessage();
    if (!EnsureBrowser())
        return false;
    TWebViewSimpleFrame* frame = ActiveBrowserFrame();
    if (!frame)
        return false;
    const QString path = TemplateOnly ? StartPageTemplatePath() : StartPagePath();
    if (!path.isEmpty()) {
        frame->Navigate(path.toUtf8());
        return true;
    }
    frame->Navigate("about:blank");
    return false;
}

void TMainWindow::SelectFolderMenuClick()
{
    HideStatusMessage();
    QString folder = AskForFile(ListFolderDialog());
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (!EnsureBrowser())
        return;
    if (TWebViewSimpleFrame* frame = ActiveBrowserFrame())
        frame->Navigate(folder.toUtf8());
}

} // namespace lv
