#pragma once

#include "ui/WebViewSimpleFrame.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <functional>

// The frame the main window puts into every tab: the browser frame with a
// toolbar (history arrows, stop, reload, home, new tab, address field with
// Go, the page title, print, PDF, close) and a script panel at the bottom
// that the main window keeps hidden.

namespace lv {

struct TWVFindTextCompletedEventArgs;

enum class TUpDownDirection { updNone, updUp, updDown };

// A pair of arrow buttons, left (down) and right (up), that repeat while held.
// Each press and each repeat step emits Changing first; the position moves
// only when no receiver refused it. One tab stop; the arrow keys step as well.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

    qint16 Min = 0;
    qint16 Max = 100;
    qint16 Increment = 1;
    qint16 Position() const { return FPosition; }
    void SetPosition(qint16 Value);
    // Smallest time between two repeat steps while an arrow is held, in ms.
    int MinRepeatInterval() const { return FMinRepeatInterval; }
    void SetMinRepeatInterval(int ms);

    QToolButton* DownButton() const { return FDownButton; }
    QToolButton* UpButton() const { return FUpButton; }

    // One step, as a press of the arrow for Direction does it.
    void Step(TUpDownDirection Direction);

signals:
    // A step to newValue is about to be made; a receiver that sets
    // *allowChange to false keeps the position (receivers run before the
    // step, on this thread: connect directly).
    void Changing(bool* allowChange, qint16 newValue, lv::TUpDownDirection direction);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qint16 FPosition = 0;
    int FMinRepeatInterval = 100;
    QToolButton* FDownButton = nullptr;
    QToolButton* FUpButton = nullptr;
};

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
    // Loading and history: Stop only while loading, the arrows only where
    // the history goes on, a marker in the title line and the tab.
    void FrameLoadingStateChanged();
    // The address of the link under the pointer stands in the title line.
    void FrameLinkHovered(const QString& Uri);

    // Toolbar handlers.
    void AddressEditEnter();
    void AddressEditExit();
    void GoBtnClick();
    void HomeBtnClick();
    void NewTabBtnClick();
    void ReloadBtnClick();
    void StopBtnClick();
    void BackForwardChangingEx(bool* AllowChange, qint16 NewValue,
                               TUpDownDirection Direction);
    void PrintBtnClick();
    void PdfBtnClick();
    void CloseFrameBtnClick();
    void TopPanelResize();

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

    QFrame* TopPanel = nullptr;
    TUpDown* BackForward = nullptr;
    QPushButton* StopBtn = nullptr;
    QPushButton* ReloadBtn = nullptr;
    QPushButton* HomeBtn = nullptr;
    QPushButton* NewTabBtn = nullptr;
    QLineEdit* AddressEdit = nullptr;
    QLabel* DocTitleLabel = nullptr;
    QPushButton* GoBtn = nullptr;
    QPushButton* PrintBtn = nullptr;
    QPushButton* PdfBtn = nullptr;
    QPushButton* CloseFrameBtn = nullptr;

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
    // Whether Enter in the address field presses Go (while the field has focus).
    bool FGoIsDefault = false;
    QString FHoveredLink;
public:
    // How long a confirmation ("PDF gespeichert: …") stays.
    int ConfirmationMs = 4000;
private:
    // The title line as made, before it is fitted to the room left of the
    // print button; unset until the first one.
    QString FTitleLine;
    bool FTitleLineShown = false;
    void FitTitleLine();
};

} // namespace lv
