#pragma once

#include <QByteArray>
#include <QFrame>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

// The message panel laid over a page, and the word-wrapping layout it uses.

namespace lv {

// One run of message text. A row swallows mouse clicks so that they do not
// reach the panel below; a left click on it emits clicked.
class TTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TTextLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Places a text as a column of labels on its parent, wrapping between words.
// Positions are in the parent's client coordinates; widths come from the font
// metrics of the measuring widget.
class TTextArea : public QObject {
    Q_OBJECT
public:
    explicit TTextArea(QObject* owner = nullptr);
    ~TTextArea() override;

    void Init(QWidget* Parent, QWidget* Canvas, int OriginX, int OriginY, int MaxWidth);
    void Clear();
    void SetText(const QByteArray& Text);
    void NewParagraph(const QByteArray& Line);
    void RenderParagraph(const QByteArray& Line);
    void AddText(const QByteArray& Text);
    void TakeFittingWords(QByteArray& Piece, QByteArray& Rest, int Available);
    static void SplitFirstWord(QByteArray& Word, QByteArray& Rest);

    int LineHeight = 0;
    int MaxWidth = 0;
    int PenX = 0;
    int PenY = 0;
    int OriginX = 0;
    int OriginY = 0;
    int MaxRight = 0;
    // The labels placed since the last Clear, first to last; they are children
    // of the area's parent and freed by the area. None while empty.
    std::unique_ptr<std::vector<QPointer<TTextLabel>>> Labels;
    QPointer<TTextLabel> LastLabel;
    QPointer<QWidget> MeasureCanvas;

private:
    int TextWidth(const QByteArray& text) const;

    QPointer<QWidget> FParent;
};

// A raised panel that shows a message; a click on it hides it. Docked
// (DockTo), it is a bar as wide as its place with the text wrapped to that
// width and a fixed height that fits the text, laid out beside the content,
// never over it; otherwise it is sized to its text, wrapped at 600 pixels.
class TTextPanel : public QFrame {
    Q_OBJECT
public:
    explicit TTextPanel(QWidget* parent = nullptr);

    void SetMessage(const QByteArray& Text, bool Rebuild);
    // Makes the panel a bar Width pixels wide, its height fixed to what the
    // text needs at that width; a later resize to another width wraps anew.
    void DockTo(int Width);
    void RebuildText();
    void PanelResize();
    void PanelClick();

signals:
    // The user closed the panel (its "×" or a click on it).
    void Dismissed();

public:
    QByteArray MessageText;
    int WrapWidth = 0;
    int DockedWidth = 0;  // 0: not docked
    int Margin = 10;
    bool AutoHeight = true;
    TTextArea* TextArea = nullptr;
    // The "×" in the top right corner, inside the margin: a click closes the
    // panel, as a click on its last row does.
    QToolButton* CloseMark = nullptr;

protected:
    void PlaceCloseMark();
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace lv
