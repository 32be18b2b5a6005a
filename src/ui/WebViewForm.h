#pragma once

#include "ui/FrameBase.h"

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QString>

// The base of browser windows and of tab bars. Frames reach their window only
// through the eight hooks below; the window base cannot name the frame
// classes, so it holds and passes frames as TFrameBase references and code
// that needs a browser frame tests the class with qobject_cast.

namespace lv {

class TWebViewForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TWebViewForm(QWidget* parent = nullptr);

    // Makes sure an active frame with a running browser exists; true when the
    // active frame's browser now exists. The base has no frames: false.
    virtual bool EnsureBrowser();
    // Opens a new frame with its tab, activates and returns it; null in the base.
    virtual TFrameBase* NewBrowserFrame();
    // Closes the active frame.
    virtual void CloseBrowserFrame();
    // Shows the active frame's toolbar and focuses its address field.
    virtual void ShowNavigationArea();
    // Gives the keyboard focus to the active frame's browser.
    virtual void FocusBrowser();
    // Frame's document title changed to Title (UTF-8, may be empty). While
    // TitleInCaption is set, the active frame's title becomes the window
    // caption and the application title, shortened to 80 characters; an empty
    // title brings back the values they had before the first title.
    virtual void ShowDocumentTitle(TFrameBase* Frame, const QByteArray& Title);
    // The text typed into an address field, untrimmed; true when a page is
    // on its way into the active frame.
    virtual bool GoToAddress(const QByteArray& Text);
    // Shows a start page in the active frame; true when a start page file was shown.
    virtual bool ShowStartPage(bool TemplateOnly);

    // Whether Frame is one of this window's own frames: a frame placed anywhere
    // inside this window. Frame is compared, never dereferenced, so a pointer
    // to a frame that was freed meanwhile is answered with false.
    bool HasFrame(const QObject* Frame) const;

    // The application title is QGuiApplication's display name: it is what the
    // window system shows for the program (Qt appends it to window captions
    // that do not already end with it). The program sets it at start-up.
    static QString ApplicationTitle();
    static void SetApplicationTitle(const QString& title);

    QString SavedCaption;
    QString SavedAppTitle;
    // The frame that was activated last; not owned, null once it is freed.
    QPointer<TFrameBase> ActiveFrame;
    bool TitleInCaption = false;
};

// The base of tab bars, so that the window base can ask for a tab caption to
// be refreshed without knowing the tab bar.
class TTabBarFrame_Base : public TFrameBase {
    Q_OBJECT
public:
    explicit TTabBarFrame_Base(QWidget* parent = nullptr);

    virtual void UpdateTabCaption(TFrameBase* Frame);
};

} // namespace lv
