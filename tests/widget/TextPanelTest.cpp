/*
 * Checks how a text panel lays a message out as stacked one-line labels and sizes itself around
 * them. The fixture builds a hidden panel in a 1200 by 800 host and derives the expected line
 * height from the panel's font, so expected sizes come from measured text and not from fixed pixel
 * values. Most tests set a message, then read the rows back from the text area and compare texts,
 * positions and panel size. The click and resize tests show the panel first, and the last test
 * calls the word splitter without a panel.
 */
#include "ui/TextPanel.h"


#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>

#include <memory>

namespace lv {
namespace {

// The expected positions use this constant; DefaultsAndPlainText ties it to the panel's own
// Margin.
constexpr int Margin = 10;

class TextPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(1200, 800);
        // The host owns the panel as its Qt parent, so the raw pointer needs no delete and is good
        // only as long as host lives.
        panel = new TTextPanel(host.get());
        panel->hide();
        // One text line plus a quarter of it as spacing, in integer division: a height of 17 gives
        // 17 + 4 = 21. The rows must land on exact multiples of this.
        const QFontMetrics fm(panel->font());
        const int h = fm.size(Qt::TextSingleLine, QStringLiteral("\",")).height();
        lineHeight = h + h / 4;
    }

    int Width(const QByteArray& text) const
    {
        return panel->fontMetrics().horizontalAdvance(QString::fromUtf8(text));
    }

    // The rows of the message, top to bottom, as the area placed them.
    std::vector<TTextLabel*> Rows() const
    {
        // Stays empty while there is no text area or label list, so tests assert the size before
        // they index. The pointers are borrowed and go stale with the next SetMessage.
        std::vector<TTextLabel*> rows;
        if (panel->TextArea && panel->TextArea->Labels) {
            for (const auto& label : *panel->TextArea->Labels)
                rows.push_back(label.data());
        }
        return rows;
    }

    void ShowPanel()
    {
        // A child widget counts as visible only when its parent is shown too, so the host has to
        // come up for isVisible() to turn true.
        host->show();
        panel->raise();
        panel->show();
    }

    static void Click(QWidget* w, QPoint pos)
    {
        // sendEvent delivers synchronously and straight to w, so the effect can be checked right
        // after the call. The release names the left button as its cause but reports no button
        // still held.
        const QPointF global = w->mapToGlobal(QPointF(pos));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }

    std::unique_ptr<QWidget> host;
    TTextPanel* panel = nullptr;
    int lineHeight = 0;
};

TEST_F(TextPanelTest, DefaultsAndPlainText)
{
    EXPECT_EQ(panel->Margin, 10);
    EXPECT_TRUE(panel->AutoHeight);
    EXPECT_EQ(panel->TextArea, nullptr);
    EXPECT_EQ(panel->frameShadow(), QFrame::Raised);

    // Tags and the ampersand must come back literally, which holds only if the row treats its text
    // as plain.
    panel->SetMessage("<b>fett</b> & so", true);
    EXPECT_EQ(panel->WrapWidth, 600);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->text(), "<b>fett</b> & so");
    EXPECT_EQ(Rows()[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(Rows()[0]->parentWidget(), panel);
}

TEST_F(TextPanelTest, OneLineSizesThePanelToTheText)
{
    const QByteArray text = "Browser verworfen";
    panel->SetMessage(text, true);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->pos(), QPoint(Margin, Margin));
    EXPECT_EQ(panel->width(), Margin + Width(text) + Margin);
    EXPECT_EQ(panel->height(), Margin + lineHeight + Margin);
    EXPECT_EQ(panel->TextArea->LineHeight, lineHeight);
}

class LineBreakTest : public TextPanelTest,
                      public ::testing::WithParamInterface<const char*> {};

TEST_P(LineBreakTest, EachLineIsARowOneLineHeightApart)
{
    const QByteArray text = QByteArray("Kann diesen") + GetParam() + "Datei-Typ nicht";
    panel->SetMessage(text, true);
    const auto rows = Rows();
    // "\r\n" has to count as one break. Taken as two, it would add an empty line and push the
    // second row down to Margin + 2 * lineHeight.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->text(), "Kann diesen");
    EXPECT_EQ(rows[1]->text(), "Datei-Typ nicht");
    EXPECT_EQ(rows[0]->pos(), QPoint(Margin, Margin));
    EXPECT_EQ(rows[1]->pos(), QPoint(Margin, Margin + lineHeight));
    EXPECT_EQ(panel->height(), Margin + 2 * lineHeight + Margin);
    EXPECT_EQ(panel->width(),
              Margin + std::max(Width("Kann diesen"), Width("Datei-Typ nicht")) + Margin);
}

// The parameters are control characters, which a test name cannot contain, so the names come from
// the index.
INSTANTIATE_TEST_SUITE_P(Breaks, LineBreakTest, ::testing::Values("\n", "\r", "\r\n"),
    [](const auto& info) { return std::string(info.index == 0 ? "LF" : info.index == 1 ? "CR" : "CRLF"); });

TEST_F(TextPanelTest, EmptyLinesOnlyMoveDown)
{
    panel->SetMessage("A\n\nB", true);
    const auto rows = Rows();
    // Three lines but two labels: the empty middle line gets no row, yet B sits two line heights
    // down and the panel's height counts all three.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->pos(), QPoint(Margin, Margin + 2 * lineHeight));
    EXPECT_EQ(panel->height(), Margin + 3 * lineHeight + Margin);
}

TEST_F(TextPanelTest, EmptyMessageLeavesOnlyTheMargins)
{
    panel->SetMessage("", true);
    EXPECT_TRUE(Rows().empty());
    // Without a row the width is a single margin, not two, while the height still allows for one
    // line.
    EXPECT_EQ(panel->width(), Margin);
    EXPECT_EQ(panel->height(), Margin + lineHeight + Margin);
}

TEST_F(TextPanelTest, LongParagraphWrapsBetweenWordsAt580)
{
    QByteArray text;
    // The numbered words are all different, so a lost, doubled or swapped word shows up when the
    // pieces are joined again.
    for (int i = 0; i < 60; ++i)
        text += (i ? " " : "") + QByteArray("Wort") + QByteArray::number(i);
    // Makes sure the text really has to wrap. A row may take 580 pixels: the wrap width of 600
    // less a margin of 10 on each side.
    ASSERT_GT(Width(text), 2 * 580);
    panel->SetMessage(text, true);

    const auto rows = Rows();
    ASSERT_GE(rows.size(), 3u);
    QByteArrayList pieces;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QByteArray piece = rows[i]->text().toUtf8();
        pieces << piece;
        EXPECT_EQ(rows[i]->pos(), QPoint(Margin, Margin + int(i) * lineHeight)) << i;
        // Every row is as full as it can be: the next word would not fit.
        // Widths add up word by word, each later word with its blank.
        const QByteArrayList words = piece.split(' ');
        int used = Width(words.first());
        for (qsizetype k = 1; k < words.size(); ++k)
            used += Width(" " + words[k]);
        EXPECT_LE(used, 580) << i;
        if (i + 1 < rows.size()) {
            const QByteArray next = rows[i + 1]->text().toUtf8().split(' ').first();
            EXPECT_GT(used + Width(" " + next), 580) << i;
        }
    }
    // The blank at each wrap belongs to neither row, so joining with one blank must give the
    // source text back.
    EXPECT_EQ(pieces.join(' '), text);
    EXPECT_LE(panel->width(), 600);
    EXPECT_EQ(panel->height(), Margin + int(rows.size()) * lineHeight + Margin);
}

TEST_F(TextPanelTest, OverLongWordStandsAloneAndWidensThePanel)
{
    // Grows until it is wider than 700 pixels in whatever font is in use, and so cannot fit a 580
    // pixel row.
    QByteArray word = "Donaudampfschifffahrt";
    while (Width(word) <= 700)
        word += "gesellschaft";
    panel->SetMessage("ab " + word + " kurz", true);
    const auto rows = Rows();
    // Neither neighbour may share the row of the long word, and the word itself is not broken, so
    // the panel grows past its usual 600.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->text(), "ab");
    EXPECT_EQ(rows[1]->text(), QString::fromUtf8(word));
    EXPECT_EQ(rows[1]->pos(), QPoint(Margin, Margin + lineHeight));
    EXPECT_EQ(rows[2]->text(), "kurz");
    EXPECT_EQ(panel->width(), Margin + Width(word) + Margin);
    EXPECT_GT(panel->width(), 600);
}

TEST_F(TextPanelTest, BlanksInARowKeepTheirWidth)
{
    panel->SetMessage("a   b", true);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->text(), "a   b");
    EXPECT_EQ(panel->width(), Margin + Width("a   b") + Margin);
}

TEST_F(TextPanelTest, NewMessageReplacesTheOldRows)
{
    panel->SetMessage("eins\nzwei\ndrei", true);
    // QPointer turns null once its label is destroyed, so the check below proves that the old row
    // is gone by the time SetMessage returns.
    QPointer<TTextLabel> old = Rows()[0];
    panel->SetMessage("neu", true);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(panel->findChildren<TTextLabel*>().size(), 1);
    EXPECT_EQ(panel->height(), Margin + lineHeight + Margin);
}

TEST_F(TextPanelTest, MessageAfterOnlyEmptyLinesStartsAtTheTop)
{
    // Two breaks make three empty lines, which add height without any label. The next message must
    // not start below that leftover height.
    panel->SetMessage("\n\n", true);
    EXPECT_EQ(panel->height(), Margin + 3 * lineHeight + Margin);
    panel->SetMessage("oben", true);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->pos(), QPoint(Margin, Margin));
    EXPECT_EQ(panel->height(), Margin + lineHeight + Margin);
}

TEST_F(TextPanelTest, ResizeFromOutsideReturnsToTheTextSize)
{
    panel->SetMessage("Die Adresse ist nicht gültig.", true);
    const QSize textSize = panel->size();
    ShowPanel();
    // Qt holds back the resize event of a hidden widget until it is shown, hence ShowPanel()
    // before this. The panel then has to answer by going back to its text size.
    panel->resize(300, 120);
    EXPECT_EQ(panel->size(), textSize);
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(TextPanelTest, ClickOnTheBackgroundHides)
{
    panel->SetMessage("eins\nzwei", true);
    ShowPanel();
    ASSERT_TRUE(panel->isVisible());
    // The point (2, 2) lies within the 10 pixel margin, clear of the rows.
    Click(panel, QPoint(2, 2));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(TextPanelTest, OnlyTheLastRowHidesOnClick)
{
    panel->SetMessage("eins\nzwei\ndrei", true);
    ShowPanel();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    // Clicks on the earlier rows must leave the panel open, so visibility is checked before the
    // last row is clicked.
    Click(rows[0], QPoint(1, 1));
    Click(rows[1], QPoint(1, 1));
    EXPECT_TRUE(panel->isVisible());
    Click(rows[2], QPoint(1, 1));
    EXPECT_FALSE(panel->isVisible());
}

TEST(TextAreaTest, SplitFirstWordDropsOneBlank)
{
    // The first word moves to word, and rest keeps what follows one dropped blank. So " eins"
    // gives an empty word, and "a  b" leaves " b" with its second blank.
    struct Case {
        QByteArray rest, word, left;
    };
    const Case cases[] = {
        {"eins zwei drei", "eins", "zwei drei"},
        {"eins", "eins", ""},
        {" eins", "", "eins"},
        {"a  b", "a", " b"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Starts with a filler so that an empty first word shows up only if the call really
        // overwrites it.
        QByteArray word = "x", rest = c.rest;
        TTextArea::SplitFirstWord(word, rest);
        EXPECT_EQ(word, c.word) << c.rest.constData();
        EXPECT_EQ(rest, c.left) << c.rest.constData();
    }
}

} // namespace
} // namespace lv
