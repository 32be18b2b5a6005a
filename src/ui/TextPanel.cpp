/*
 * Lays a message out as word-wrapped rows of labels on a raised panel and sizes the panel to fit.
 * RebuildText drives this: it clears the old rows and hands the text to the text area, which moves
 * a pen from row to row and records the widest right edge; the panel's size then follows from the
 * pen and that edge. A resize to another width leads back into RebuildText, so width and wrapping
 * stay in step. Clicks on the close mark, the last row or the bare panel end in PanelClick.
 */
#include "ui/TextPanel.h"

#include "core/Strings.h"

#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

namespace lv {

namespace {

// Judged at the release: a press dragged off the widget and let go outside, say at x = -3, is no
// click.
bool IsLeftClick(const QWidget* w, const QMouseEvent* event)
{
    return event->button() == Qt::LeftButton && w->rect().contains(event->position().toPoint());
}

} // namespace

// ---------------------------------------------------------------- TTextLabel

TTextLabel::TTextLabel(QWidget* parent)
    : QLabel(parent)
{
    // Messages are shown as written, never as markup.
    setTextFormat(Qt::PlainText);
}

// A plain QLabel passes the press on to its parent, which would then get the release as well;
// accepting it keeps both here.
void TTextLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void TTextLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (IsLeftClick(this, event))
        emit clicked();
}

// ----------------------------------------------------------------- TTextArea

TTextArea::TTextArea(QObject* owner)
    : QObject(owner)
{
}

TTextArea::~TTextArea()
{
    // Labels their parent has already deleted are null in the list, so parent and area may go in
    // either order.
    Clear();
}

void TTextArea::Init(QWidget* Parent, QWidget* Canvas, int OriginX_, int OriginY_, int MaxWidth_)
{
    FParent = Parent;
    OriginX = OriginX_;
    OriginY = OriginY_;
    MaxWidth = MaxWidth_;
    PenX = OriginX;
    PenY = OriginY;
    MaxRight = 0;
    MeasureCanvas = Canvas;
    const int h = Canvas ? Canvas->fontMetrics().size(Qt::TextSingleLine, QStringLiteral("\",")).height() : 0;
    // A quarter is added as row spacing: a text height of 17 gives 17 + 4 = 21.
    LineHeight = h + h / 4;
}

void TTextArea::Clear()
{
    // The pen goes back to the origin also when the last text placed no label
    // (only empty lines), so the next text does not start further down.
    MaxRight = 0;
    PenY = OriginY;
    PenX = OriginX;
    if (!Labels)
        return;
    // Moving the list out leaves Labels null, so the next AddText starts a new one; LastLabel
    // turns null when its label is deleted.
    const auto labels = std::move(Labels);
    for (const auto& label : *labels)
        delete label.data();
}

void TTextArea::SetText(const QByteArray& Text)
{
    if (Text.isEmpty())
        return;
    bool first = true;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    // Runs one step past the end so that the last line is closed too. CR LF counts as one break; a
    // text ending in a break yields a last empty line, which still moves the pen down.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && Text[i] != '\r' && Text[i] != '\n')
            continue;
        const QByteArray line = Text.mid(start, i - start);
        if (first)
            RenderParagraph(line);
        else
            NewParagraph(line);
        first = false;
        if (i + 1 < n && Text[i] == '\r' && Text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
}

void TTextArea::NewParagraph(const QByteArray& Line)
{
    PenX = OriginX;
    PenY += LineHeight;
    RenderParagraph(Line);
}

void TTextArea::RenderParagraph(const QByteArray& Line)
{
    QByteArray rest = Line;
    for (;;) {
        QByteArray piece;
        // The room is what the pen has left of the row. Each pass takes at least a word or a blank
        // off rest, so the loop ends.
        TakeFittingWords(piece, rest, MaxWidth - (PenX - OriginX));
        if (!piece.isEmpty())
            AddText(piece);
        if (rest.isEmpty())
            return;
        PenX = OriginX;
        PenY += LineHeight;
    }
}

void TTextArea::TakeFittingWords(QByteArray& Piece, QByteArray& Rest, int Available)
{
    // The first word is taken even when it does not fit: a word wider than a
    // row stands alone and is never broken.
    SplitFirstWord(Piece, Rest);
    int w = TextWidth(Piece);
    while (!Rest.isEmpty()) {
        const QByteArray keep = Rest;
        QByteArray word;
        SplitFirstWord(word, Rest);
        const QByteArray candidate = ' ' + word;
        const int cw = TextWidth(candidate);
        // With 100 available, a first word of 60 and a next one of 30 (blank included) make 90; a
        // further 20 would make 110, so that word goes back into Rest for the next row.
        if (w + cw > Available) {
            Rest = keep;
            return;
        }
        Piece += candidate;
        w += cw;
    }
}

void TTextArea::SplitFirstWord(QByteArray& Word, QByteArray& Rest)
{
    const qsizetype blank = Rest.indexOf(' ');
    if (blank < 0) {
        Word = Rest;
        Rest.clear();
        return;
    }
    // Just one blank is dropped; a second one stays in Rest and yields an empty word next time,
    // which keeps double blanks within a row.
    Word = Rest.left(blank);
    Rest = Rest.mid(blank + 1);
}

void TTextArea::AddText(const QByteArray& Text)
{
    if (Text.isEmpty())
        return;
    const int w = TextWidth(Text);
    if (!Labels)
        Labels = std::make_unique<std::vector<QPointer<TTextLabel>>>();
    auto* label = new TTextLabel(FParent);
    label->setText(DecodeUtf8(Text));
    label->adjustSize();
    label->move(PenX, PenY);
    // A child added to a parent already on screen stays hidden until it is shown.
    label->show();
    Labels->push_back(label);
    LastLabel = label;
    PenX += w;
    if (PenX > MaxRight)
        MaxRight = PenX;
}

int TTextArea::TextWidth(const QByteArray& text) const
{
    if (!MeasureCanvas)
        return 0;
    return MeasureCanvas->fontMetrics().horizontalAdvance(DecodeUtf8(text));
}

// ---------------------------------------------------------------- TTextPanel

TTextPanel::TTextPanel(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    CloseMark = new QToolButton(this);
    CloseMark->setObjectName(QStringLiteral("CloseMark"));
    CloseMark->setText(QStringLiteral("\u00D7"));
    CloseMark->setToolTip(tr("Schließen"));
    CloseMark->setAutoRaise(true);
    CloseMark->setFocusPolicy(Qt::NoFocus);
    CloseMark->setCursor(Qt::PointingHandCursor);
    CloseMark->setStyleSheet(QStringLiteral("QToolButton{padding:0;border:none}"));
    CloseMark->setFixedSize(Margin, Margin + 4);
    connect(CloseMark, &QToolButton::clicked, this, &TTextPanel::PanelClick);
}

void TTextPanel::PlaceCloseMark()
{
    // In the right margin, so the sizes the text gives the panel stay.
    CloseMark->move(width() - CloseMark->width(), 0);
    CloseMark->raise();
}

void TTextPanel::SetMessage(const QByteArray& Text, bool Rebuild)
{
    MessageText = Text;
    if (Rebuild)
        RebuildText();
}

void TTextPanel::DockTo(int Width)
{
    // Keeps at least two margins' worth of room for text: 40 pixels wide, 20 of them for the rows.
    Width = std::max(Width, 4 * Margin);
    if (DockedWidth == Width && width() == Width && TextArea)
        return;
    DockedWidth = Width;
    RebuildText();
}

void TTextPanel::RebuildText()
{
    // Docked at 300 the rows get 280 pixels; undocked they get 580.
    WrapWidth = DockedWidth > 0 ? DockedWidth : 600;
    const int lineWidth = WrapWidth - 2 * Margin;
    if (!TextArea) {
        TextArea = new TTextArea(this);
        TextArea->Init(this, this, Margin, Margin, lineWidth);
    } else {
        TextArea->Clear();
        TextArea->MaxWidth = lineWidth;
    }
    TextArea->SetText(MessageText);
    // Only the last row hides the panel; clicks on earlier rows do nothing.
    if (TextArea->LastLabel)
        connect(TextArea->LastLabel, &TTextLabel::clicked, this, &TTextPanel::PanelClick, Qt::UniqueConnection);
    const int w = DockedWidth > 0 ? DockedWidth : TextArea->MaxRight + Margin;
    // PenY is the top of the last row. Three rows of 20 from a margin of 10 put it at 50, so the
    // height is 50 + 20 + 10 = 80.
    const int h = AutoHeight ? TextArea->PenY + TextArea->LineHeight + Margin : height();
    if (DockedWidth > 0)
        setFixedHeight(h);
    resize(w, h);
}

void TTextPanel::PanelResize()
{
    if (DockedWidth > 0) {
        // A layout or the frame gave the bar another width.
        if (width() != DockedWidth)
            DockTo(width());
        return;
    }
    // An undocked panel narrower than WrapWidth lays out once more here; the same text gives the
    // same size, for which Qt sends no further resize event, so this ends.
    if (width() != WrapWidth)
        RebuildText();
}

void TTextPanel::PanelClick()
{
    hide();
    emit Dismissed();
}

void TTextPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The mark is placed afterwards because a rebuild can change the width and stacks its new
    // labels above the mark.
    PanelResize();
    PlaceCloseMark();
}

void TTextPanel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void TTextPanel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (IsLeftClick(this, event))
        PanelClick();
}

} // namespace lv
