/*
 * Checks how typed text is broken into lines by pixel width, how the text box grows with it, and
 * which signals the editor sends for its keys. The wrapping functions are called directly with
 * font metrics, and expected widths are measured with those same metrics, so no pixel width is
 * written down for a particular font. The box tests type into the embedded editor and follow the
 * effect outward: the text gains line breaks, the caret is put back, and the box takes its size
 * from the lines.
 */
#include "mirolan/board/paint_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace velqo {
namespace {

// The expected widths are measured with this font, so it has to match the one the box gives its
// editor. If the family is not installed, Qt substitutes another one for both sides alike.
QFont TextFont(int pixel_size)
{
    QFont font;
    font.setFamily("simsun");
    font.setPixelSize(pixel_size);
    return font;
}

// No font family is set here. The box chooses it, and a later test checks that the editor ends up
// with the family used in TextFont.
DrawPenParam TextParam(int pixel_size, int width_limit, QColor colour = Qt::red)
{
    DrawPenParam param;
    param.drawMode = "05";
    param.toolKind = 1;
    param.font.setPixelSize(pixel_size);
    param.pen = QPen(colour);
    param.textWidthLimit = width_limit;
    return param;
}

// QString holds UTF-16, where a character beyond the basic plane takes two units, a high one and
// then a low one. A cut between them leaves a high unit with no low one after it, or a low one on
// its own, and both are reported.
bool HasLoneSurrogate(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            // Steps over the low half of a whole pair, which would otherwise be taken for a lone
            // one in the next round.
            ++i;
        } else if (text.at(i).isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// Every case names where the last line must break, in characters: the
// limit is set so that exactly that prefix, plus the margin, reaches it.
TEST(PaintTextWrap, BreaksTheLastLineWhereItsPrefixReachesTheLimit)
{
    const QFontMetrics metrics(TextFont(21));
    const int margin = metrics.horizontalAdvance("||");
    struct Case {
        QString earlier;
        QString last;
        int head;
    };
    // Earlier lines, empty ones included, must come through unchanged. The cut goes by width and
    // not by words: "Hello world," is 12 characters long, so the next line starts with the space.
    const Case cases[] = {
        {"", "abcdefghij", 6},
        {"first line\n", QString::fromUtf8("一二三四五六七"), 4},
        {"", "Hello world, wraps", 12},
        {"x\n\n", "mmmmmmm", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last.toStdString());
        // For "abcdefghij" and a head of 6, the limit is the width of "abcdef" plus the margin, so
        // six characters are the first prefix that reaches it once the margin is added.
        const int max = metrics.horizontalAdvance(c.last.left(c.head)) + margin;
        // These two conditions make the case valid in the font at hand: the whole line must be
        // wider than the limit, or nothing is cut, and the rest must be narrower, or it would be
        // cut a second time.
        ASSERT_GT(metrics.horizontalAdvance(c.last), max);
        ASSERT_LT(metrics.horizontalAdvance(c.last.mid(c.head)), max);
        const QString text = c.earlier + c.last;
        EXPECT_EQ(PaintTextDialog::WrapLastLine(text, max, metrics),
                  c.earlier + c.last.left(c.head) + "\n" + c.last.mid(c.head));
    }
}

// Characters of one width: every line but the last takes the same share.
TEST(PaintTextWrap, CutsAnOverlongLineRepeatedly)
{
    const QFontMetrics metrics(TextFont(35));
    const QString unit = QString::fromUtf8("字");
    // The limit is reached at three characters. What remains after a cut becomes the new last line
    // and is cut again, so ten characters end as 3, 3, 3 and 1.
    const int max = metrics.horizontalAdvance(unit.repeated(3)) + metrics.horizontalAdvance("||");
    const QStringList lines = PaintTextDialog::WrapLastLine(unit.repeated(10), max, metrics).split('\n');
    EXPECT_EQ(lines, (QStringList{unit.repeated(3), unit.repeated(3), unit.repeated(3), unit}));
}

TEST(PaintTextWrap, LeavesLinesThatFitOrCannotBeCut)
{
    const QFontMetrics metrics(TextFont(35));
    const QString line = "abcdef";
    const int exact = metrics.horizontalAdvance(line);
    struct Case {
        QString text;
        int max;
    };
    // A line is cut when it is wider than the limit, not when it is equal to it. Where not even
    // the first character fits, or the limit is zero or negative, the text comes back whole, since
    // cutting could make no progress.
    const Case cases[] = {
        {line, exact},                                               // exactly as wide stays
        {line, exact + 50},                                          // fits
        {line + "\nshort", metrics.horizontalAdvance("short") + 1},  // only the last line wraps
        {"W" + line, metrics.horizontalAdvance("W") - 1},            // first character too wide
        {"W" + line, 0},
        {"W" + line, -20},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.max));
        EXPECT_EQ(PaintTextDialog::WrapLastLine(c.text, c.max, metrics), c.text);
    }
}

TEST(PaintTextWrap, NeverGivesTheWholeLineToTheHead)
{
    const QFontMetrics metrics(TextFont(21));
    QString line = "ab";
    // The first prefix to reach the limit is the whole line.
    const int max = metrics.horizontalAdvance("ab") + metrics.horizontalAdvance("||");
    // SplitAtWidth returns the head and leaves the rest in the string it was given. It does not
    // ask whether the line fits: "ab" is narrower than this limit, yet it is cut, one character
    // early so that the rest is not empty.
    const QString head = PaintTextDialog::SplitAtWidth(line, max, metrics);
    EXPECT_EQ(head, QString("a"));
    EXPECT_EQ(line, QString("b"));

    QString narrow = "abc";
    // No prefix reaches this limit, so the head is empty and the string stays as it was.
    EXPECT_TRUE(PaintTextDialog::SplitAtWidth(narrow, 100000, metrics).isEmpty());
    EXPECT_EQ(narrow, QString("abc"));
}

TEST(PaintTextWrap, EndsOnLongLinesAndKeepsCharactersWhole)
{
    const QFontMetrics metrics(TextFont(21));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The third line alternates a two-unit character with a one-unit one, so a cut placed by
    // counting units would soon split a pair.
    const QString lines[] = {QString(10000, QChar('a')), QString::fromUtf8("字").repeated(10000),
                             (emoji + "x").repeated(3000)};
    for (const QString& line : lines) {
        QElapsedTimer timer;
        timer.start();
        const QString wrapped = PaintTextDialog::WrapLastLine(line, 300, metrics);
        const QStringList parts = wrapped.split('\n');
        EXPECT_GT(parts.size(), 10);
        EXPECT_EQ(parts.join(QString()), line);
        // A cut line ends with the first character that reaches the limit.
        const int widest_character = std::max(metrics.horizontalAdvance(line.left(2)), 30);
        for (const QString& part : parts) {
            EXPECT_FALSE(part.isEmpty());
            EXPECT_LE(metrics.horizontalAdvance(part), 300 + widest_character);
        }
        EXPECT_FALSE(HasLoneSurrogate(wrapped));
        // The bound is loose on purpose: it is meant to catch a running time that explodes on long
        // lines, not to measure speed.
        EXPECT_LT(timer.elapsed(), 10000);
    }
}

class PaintTextBox : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so text and size do not carry over from one
    // test to the next.
    PaintTextDialog box_{nullptr, Qt::red};
};

TEST_F(PaintTextBox, StartsAsASmallNamedToolWindow)
{
    EXPECT_EQ(box_.size(), QSize(10, 30));
    EXPECT_TRUE(box_.windowFlags() & Qt::Tool);
    EXPECT_TRUE(box_.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(box_.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(box_.accessibleName(), QString("PaintTextDialog"));
    EXPECT_EQ(PaintTextDialog::FindTextDialogWindowId(), box_.winId());
    // The editor must not wrap by itself. Breaks are real newlines in the text, and the size of
    // the box is worked out from the lines these make.
    EXPECT_EQ(box_.GetTextEdit()->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_TRUE(box_.GetText().isEmpty());
}

TEST_F(PaintTextBox, HeightFollowsTheToolBarsThreeTextSizes)
{
    struct Case {
        int pixel_size;
        int extra;  // -1: the height stays as it was
    };
    // The sizes 21, 35 and 56 add 3, 6 and 9 pixels to the font height. Size 30 matches none of
    // them, so the box keeps its starting height, which also happens to be 30.
    const Case cases[] = {{21, 3}, {35, 6}, {56, 9}, {30, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel_size);
        // A new box for each case, because a height left by the case before would spoil the one
        // where it must not change.
        PaintTextDialog box(nullptr, Qt::blue);
        box.SetTextParam(TextParam(c.pixel_size, 500));
        const QFontMetrics metrics(TextFont(c.pixel_size));
        EXPECT_EQ(box.GetBoxWidth(), metrics.horizontalAdvance("1"));
        EXPECT_EQ(box.GetBoxHeight(), c.extra < 0 ? 30 : metrics.height() + c.extra);
        EXPECT_EQ(box.size(), QSize(box.GetBoxWidth(), box.GetBoxHeight()));
        EXPECT_EQ(box.GetTextEdit()->font().family(), QString("simsun"));
    }
}

TEST_F(PaintTextBox, TypingPastTheEdgeWrapsAndKeepsTheCaretAtTheEnd)
{
    const QFontMetrics metrics(TextFont(21));
    const int limit = metrics.horizontalAdvance("abcdefgh") + metrics.horizontalAdvance("||");
    box_.SetTextParam(TextParam(21, limit, Qt::darkGreen));
    // Each letter arrives as its own key press, so wrapping happens while typing goes on, with
    // earlier breaks already in the text.
    QTest::keyClicks(box_.GetTextEdit(), "abcdefghijklmnopqrst");
    const QStringList lines = box_.GetText().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.join(QString()), QString("abcdefghijklmnopqrst"));
    for (const QString& line : lines)
        EXPECT_LT(metrics.horizontalAdvance(line), limit);
    // Setting the text of a QTextEdit puts the caret at the start, so it has to be moved back, or
    // the next letter would land in front of the first.
    EXPECT_TRUE(box_.GetTextEdit()->textCursor().atEnd());
    // The colour survives the text being set anew.
    EXPECT_EQ(box_.GetTextEdit()->palette().color(QPalette::Text), QColor(Qt::darkGreen));

    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    EXPECT_EQ(box_.GetBoxWidth(), widest + metrics.horizontalAdvance("1"));
    const QRect cursor = box_.GetTextEdit()->cursorRect();
    // QRect's bottom() is top + height - 1, hence the + 1. Once there is text, the height is the
    // number of lines times the caret's height, not the font height plus an extra as in the empty
    // box.
    EXPECT_EQ(box_.GetBoxHeight(), lines.size() * (cursor.bottom() - cursor.top() + 1));
    EXPECT_EQ(box_.size(), QSize(box_.GetBoxWidth(), box_.GetBoxHeight()));
}

TEST_F(PaintTextBox, ReturnGrowsTheBoxAtOnceAndControlReturnOnlyBreaksTheLine)
{
    box_.SetTextParam(TextParam(35, 1000));
    TextEditEx* edit = box_.GetTextEdit();
    QTest::keyClicks(edit, "one");
    const int one_line = box_.GetBoxHeight();
    const QRect cursor = edit->cursorRect();
    const int line = cursor.bottom() - cursor.top() + 1;

    QSignalSpy returns(edit, &TextEditEx::sigKeyReturn);
    QSignalSpy previous(edit, &TextEditEx::PrevInputText);
    int height_at_signal = 0;
    // The height is read while the signal is being sent. Read after the key click, it could not
    // show that the box had grown by then.
    QObject::connect(edit, &TextEditEx::sigKeyReturn, [&] { height_at_signal = box_.height(); });
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(returns.count(), 1);
    EXPECT_EQ(previous.count(), 1);
    // The signal carries the text as it was before the break went in.
    EXPECT_EQ(previous.at(0).at(0).toString(), QString("one"));
    EXPECT_EQ(height_at_signal, one_line + line);
    EXPECT_EQ(box_.GetText(), QString("one\n"));
    EXPECT_EQ(box_.GetBoxHeight(), 2 * line);

    // The Control key's own press aside: Control+Return as one event.
    QKeyEvent control_return(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, "\r");
    QApplication::sendEvent(edit, &control_return);
    EXPECT_EQ(box_.GetText(), QString("one\n\n"));
    EXPECT_EQ(returns.count(), 1);
    EXPECT_EQ(previous.count(), 1);
    // "one\n\n" counts as three lines, as the empty one after the last newline takes up room too.
    EXPECT_EQ(box_.GetBoxHeight(), 3 * line);
}

TEST(TextEditEx, SendOnReturnInsertsNothingButControlReturnStillBreaks)
{
    TextEditEx edit;
    edit.SetSendOnReturn(true);
    QSignalSpy returns(&edit, &TextEditEx::sigKeyReturn);
    QSignalSpy backspace(&edit, &TextEditEx::sigBackSpace);
    QSignalSpy space(&edit, &TextEditEx::sigKeySpace);
    QTest::keyClicks(&edit, "hi there");
    QTest::keyClick(&edit, Qt::Key_Return);
    // In this mode Return is reported but leaves the text alone, so a listener still finds the
    // whole message in the editor.
    EXPECT_EQ(edit.toPlainText(), QString("hi there"));
    EXPECT_EQ(returns.count(), 1);
    EXPECT_EQ(space.count(), 1);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(backspace.count(), 1);
    // Backspace is reported and still does its work, unlike Return above.
    EXPECT_EQ(edit.toPlainText(), QString("hi ther"));
    QKeyEvent control_return(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, "\r");
    QApplication::sendEvent(&edit, &control_return);
    EXPECT_EQ(edit.toPlainText(), QString("hi ther\n"));
    EXPECT_EQ(returns.count(), 1);
    // The keypad's Enter is not Return.
    QTest::keyClick(&edit, Qt::Key_Enter);
    EXPECT_EQ(returns.count(), 1);
}

}  // namespace
}  // namespace velqo
