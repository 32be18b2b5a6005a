#include "ui/WebViewForm.h"

#include "core/Strings.h"
#include "core/ShortenText.h"
#include "core/StateMarkers.h"

#include <QGuiApplication>


namespace lv {

TWebViewForm::TWebViewForm(QWidget* parent)
    : QMainWindow(parent)
{
}

bool TWebViewForm::EnsureBrowser()
{
    return false;
}

TFrameBase* TWebViewForm::NewBrowserFrame()
{
    return nullptr;
}

void TWebViewForm::CloseBrowserFrame()
{
}

void TWebViewForm::ShowNavigationArea()
{
}

void TWebViewForm::FocusBrowser()
{
}

void TWebViewForm::ShowDocumentTitle(TFrameBase* Frame, const QByteArray& Title)
{
    if (!TitleInCaption)
        return;
    // Titles of frames in the background do not reach the caption.
    if (ActiveFrame && ActiveFrame != Frame)
        return;
    QByteArray title = Title;
    TrimInPlace(title);
    if (title.isEmpty()) {
        if (!SavedCaption.isEmpty())
            setWindowTitle(SavedCaption);
        if (!SavedAppTitle.isEmpty())
            SetApplicationTitle(SavedAppTitle);
        return;
    }
    // Captured once, at the first title, so that an empty title can return to
    // what the window showed before any page.
    if (SavedCaption.isEmpty())
        SavedCaption = windowTitle();
    if (SavedAppTitle.isEmpty())
        SavedAppTitle = ApplicationTitle();
    // The window system appends " — <program>": a title that starts with the
    // program's name leaves it out.
    const QByteArray caption = WindowCaptionTitle(title, QGuiApplication::applicationDisplayName().toUtf8());
    const QString shown = DecodeUtf8(ShortenText(caption, 80));
    setWindowTitle(shown);
    SetApplicationTitle(shown);
}

bool TWebViewForm::GoToAddress(const QByteArray& Text)
{
    Q_UNUSED(Text);
    return false;
}

bool TWebViewForm::ShowStartPage(bool TemplateOnly)
{
    Q_UNUSED(TemplateOnly);
    return false;
}

bool TWebViewForm::HasFrame(const QObject* Frame) const
{
    if (!Frame)
        return false;
    const auto frames = findChildren<TFrameBase*>();
    for (const TFrameBase* f : frames) {
        if (f == Frame)
            return f->window() == this;
    }
    return false;
}

namespace {
// The program's own application title. Deliberately not Qt's display name:
// Qt appends that to every caption it formats (" — Lanternview"), so it has
// to stay the program's name while this one follows the document.
QString& ApplicationTitleValue()
{
    static QString title;
    return title;
}
} // namespace

QString TWebViewForm::ApplicationTitle()
{
    return ApplicationTitleValue();
}

void TWebViewForm::SetApplicationTitle(const QString& title)
{
    ApplicationTitleValue() = title;
}

TTabBarFrame_Base::TTabBarFrame_Base(QWidget* parent)
    : TFrameBase(parent)
{
}

void TTabBarFrame_Base::UpdateTabCaption(TFrameBase* Frame)
{
    Q_UNUSED(Frame);
}

} // namespace lv
