#pragma once

#include "ui/WebViewSimpleFrame.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <functional>

// The frame the main window puts into every tab: the browser frame with a
// toolbar (the window's commands around the address field, with the page's
// title line below the field), a find bar and a script panel at the bottom
// that the main window keeps hidden.

class QAction;

namespace lv {

struct TWVFindTextCompletedEventArgs;

// The address field's smallest width; below it the toolbar's buttons move
// into its overflow menu rather than squeezing the field.
inline constexpr int MinimumAddressWidth = 200;

class TWebViewFrame : public TWebViewSimpleFrame {
    Q_OBJECT
public:
    explicit TWebViewFrame(QWidget* parent = nullptr);
    ~TWebViewFrame() override;

    bool CreateBrowser(TWebViewConfigRec* Config) override;
    void DiscardBrowser() override;
    bool Navigate(const QByteArray& Address) override;

    // Shows Address in the address field, a file: address as its local path.
    void ShowAddress(const QByteArray& Address);
    // The title line: the page title shortened to 60 characters, then the
    // state markers ("3 blockiert", "Offline", "JS aus", "Blocker aus").
    void ShowFrameState() override;

    // Engine events of this frame, replacing the plain frame's.
    void FrameSourceChanged(QObject* Sender);
    void FrameTitleChanged(QObject* Sender);
    // Loading and history: a marker in the title line and the tab, and
    // NavigationStateChanged.
    void FrameLoadingStateChanged();
    // The address of the link under the pointer stands in the title line.
    void FrameLinkHovered(const QString& Uri);

    // The address typed into the field, handed to the window; once a page
    // loads from it, the page has the keyboard.
    void GoToTypedAddress();
    // Commands on this frame's page; nothing without a browser.
    void Reload(bool BypassCache);
    // Stops a load and cancels the page's running downloads.
    void StopLoading();
    // Whether downloads of this page still run.
    bool DownloadsRunning() const;
    // Closing the message panel while a download runs cancels it.
    void FrameMessageDismissed() override;
    void GoBack();
    void GoForward();
    bool CanGoBack() const;
    bool CanGoForward() const;
    // Closes the frame's tab through its window (a frame on no tab bar only
    // lets go of its browser).
    void CloseFrame();
    void AddressEditEnter();
    // Puts the window's commands into the toolbar: Leading before the
    // address field, Trailing after it.
    void AddToolbarActions(const QList<QAction*>& Leading, const QList<QAction*>& Trailing);
    // Find in page. OpenFindBar shows the bar (or keeps it) with the focus in
    // its field, the text selected, and searches that text again;
    // CloseFindBar hides it and removes the marks; the text stays for the
    // next time. FindAgain goes to the next match (backward: the previous).
    void OpenFindBar();
    void CloseFindBar();
    void FindAgain(bool Backward);
    void FindTextCompleted(const TWVFindTextCompletedEventArgs& Args);
    // Zoom: one level larger (Step > 0) or smaller (Step < 0), or back to
    // 100 % (Step 0); the title line shows a zoom other than 100 %.
    void ChangeZoom(int Step);

    // Script panel handlers.
    void ExecuteJsBtnClick();
    void CatchFocusBtnClick();

    QToolBar* TopPanel = nullptr;
    QLineEdit* AddressEdit = nullptr;
    QLabel* DocTitleLabel = nullptr;
    QFrame* FindBar = nullptr;
    QLineEdit* FindEdit = nullptr;
    QToolButton* FindPreviousBtn = nullptr;
    QToolButton* FindNextBtn = nullptr;
    QLabel* FindCountLabel = nullptr;  // "3 von 12", "Keine Treffer", empty without a search
    QToolButton* FindCloseBtn = nullptr;

    QWidget* ScriptPanelSplitter = nullptr;
    QFrame* ScriptPanel = nullptr;
    QPlainTextEdit* ScriptMemo = nullptr;
    QPushButton* ExecuteJsBtn = nullptr;
    QPushButton* CatchFocusBtn = nullptr;
    QPushButton* FirstSpareBtn = nullptr;
    QPushButton* SecondSpareBtn = nullptr;
    QPlainTextEdit* ScriptResultMemo = nullptr;

signals:
    // Loading started or ended, or the history changed: whether Stop, Back
    // and Forward apply has to be looked at again.
    void NavigationStateChanged();

protected:
    void ConnectBrowserSignals(TWVBrowser* browser) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // TitleChanged: the page's title has just arrived (and may be empty).
    void ShowTitleLine(bool TitleChanged);
    void CreateTopPanel();
    void CreateScriptPanel();
    void CreateFindBar();
    // Searches FindEdit's text in the page (empty: ends the search).
    void StartFind(bool Backward);
    QAction* FAddressAction = nullptr;  // the address field's place in the toolbar
    QString FHoveredLink;

    // The title line as made, before it is fitted to the room left of the
    // print button; unset until the first one.
    QString FTitleLine;
    bool FTitleLineShown = false;
    void FitTitleLine();
};

} // namespace lv
