#include "mirolan/board/paint_text.h"

#include "mirolan/constants/paint_text_dialog_lookup.h"

#include "libuiparts/compositor_probe.h"

#include <glog/logging.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QSignalBlocker>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <vector>

namespace velqo {
namespace {

// Kept free at the right edge when a line is cut.
const char kWrapMargin[] = "||";

// Length of the prefix that ends with the character at index, a surrogate
// pair counted whole.
int PrefixLengthThrough(const QString& line, int index)
{
    if (line.at(index).isHighSurrogate() && index + 1 < line.size() && line.at(index + 1).isLowSurrogate())
        return index + 2;
    return index + 1;
}

// Length of the last character of text, a surrogate pair counted whole.
int LastCharacterLength(const QString& text)
{
    const int size = text.size();
    if (size >= 2 && text.at(size - 1).isLowSurrogate() && text.at(size - 2).isHighSurrogate())
        return 2;
    return 1;
}

// The prefix lengths that end on a whole character, in order.
std::vector<int> CharacterEnds(const QString& line)
{
    std::vector<int> ends;
    for (int i = 0; i < line.size(); i = PrefixLengthThrough(line, i))
        ends.push_back(PrefixLengthThrough(line, i));
    return ends;
}

// Whether text is at least max wide. A prefix can only be narrower than
// its line, so growing prefixes are measured first: a long pasted line is
// not measured whole for every line cut from it.
bool AtLeastWide(const QString& text, int max, const QFontMetrics& metrics)
{
    for (int length = 64; length < text.size(); length *= 2) {
        const int whole = PrefixLengthThrough(text, length - 1);
        if (metrics.horizontalAdvance(text.left(whole)) >= max)
            return true;
    }
    return metrics.horizontalAdvance(text) >= max;
}

}  // namespace

PaintTextDialog::PaintTextDialog(QWidget* parent, QColor color) : QWidget(parent), border_color_(color)
{
    RegisterDrawPenParam();
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(width_, height_);
    setAccessibleName(PAINT_TEXT_DIALOG_NAME);
    CompositorProbe::SetTranslucentBackground(this);
    if (!testAttribute(Qt::WA_TranslucentBackground)) {
        // Nothing composes the board through the box: it is paper-white,
        // as the whiteboard under it, so the text stays readable.
        QPalette paper = palette();
        paper.setColor(QPalette::Window, Qt::white);
        setPalette(paper);
        setAutoFillBackground(true);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    text_edit_ = new TextEditEx(this);
    text_edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_edit_->setFrameShape(QFrame::NoFrame);
    // Wrapping is done here, on the last line only.
    text_edit_->setLineWrapMode(QTextEdit::NoWrap);
    layout->addWidget(text_edit_);
    connect(text_edit_, &QTextEdit::textChanged, this, &PaintTextDialog::OnCursorPositionChanged);
    connect(text_edit_, &TextEditEx::sigKeyReturn, this, &PaintTextDialog::OnKeyReturnSlot);
    connect(text_edit_, &TextEditEx::sigBackSpace, this, &PaintTextDialog::OnBackText);
    connect(text_edit_, &TextEditEx::sigKeySpace, this, &PaintTextDialog::OnKeySpace);
}

void PaintTextDialog::SetTextParam(const DrawPenParam& param)
{
    font_ = param.font;
    font_.setFamily(QString::fromLatin1(kBoardTextFamily));
    text_edit_->setFont(font_);
    const QFontMetrics metrics(text_edit_->font());
    digit_width_ = metrics.horizontalAdvance(QStringLiteral("1"));
    line_height_ = metrics.height();
    width_ = digit_width_;
    // The three text sizes of the tool bar; any other keeps the height.
    switch (font_.pixelSize()) {
        case 21:
            height_ = line_height_ + 3;
            break;
        case 35:
            height_ = line_height_ + 6;
            break;
        case 56:
            height_ = line_height_ + 9;
            break;
        default:
            break;
    }
    setFixedSize(width_, height_);
    SetTextColor(param.pen.color());
    max_width_ = param.textWidthLimit;
}

void PaintTextDialog::SetTextParam(const PaintContext& ctx)
{
    DrawPenParam param;
    param.font = ctx.font;
    param.pen = ctx.pen;
    param.textWidthLimit = max_width_;
    SetTextParam(param);
}

QString PaintTextDialog::GetText() const
{
    return text_edit_->toPlainText();
}

void PaintTextDialog::SetTextFocus()
{
    text_edit_->setFocus();
}

void PaintTextDialog::SetTextFont(QFont font)
{
    font_ = font;
    setFont(font_);
    text_edit_->setFont(font_);
}

void PaintTextDialog::SetTextColor(QColor color)
{
    // The palette keeps the colour for text set later as a whole.
    QPalette palette = text_edit_->palette();
    palette.setColor(QPalette::Text, color);
    text_edit_->setPalette(palette);
    text_edit_->setTextColor(color);
}

WId PaintTextDialog::FindTextDialogWindowId()
{
    return FindPaintTextDialogWindow();
}

QString PaintTextDialog::SplitAtWidth(QString& line, int max, const QFontMetrics& metrics)
{
    const int margin = metrics.horizontalAdvance(QString::fromLatin1(kWrapMargin));
    const auto reaches = [&](int length) {
        return metrics.horizontalAdvance(line.left(length)) + margin >= max;
    };
    // The first prefix that reaches the limit. Prefix widths grow with their
    // length, so it is found by doubling, then halving, instead of measuring
    // every prefix in turn.
    const std::vector<int> ends = CharacterEnds(line);
    if (ends.empty())
        return QString();
    size_t low = 0;
    size_t high = 0;
    for (size_t step = 1;; step *= 2) {
        high = std::min(step, ends.size()) - 1;
        if (reaches(ends[high]))
            break;
        if (high + 1 == ends.size())
            return QString();
        low = high + 1;
    }
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (reaches(ends[middle]))
            high = middle;
        else
            low = middle + 1;
    }
    const int length = ends[low];
    QString head = line.left(length);
    line = line.mid(length);
    // The head never takes the whole line.
    const int tail = LastCharacterLength(head);
    if (line.isEmpty() && length > tail) {
        line = head.right(tail);
        head.chop(tail);
    }
    return head;
}

QString PaintTextDialog::WrapLastLine(const QString& text, int max, const QFontMetrics& metrics)
{
    QStringList lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    QString last = lines.last();
    if (max == std::numeric_limits<int>::max() || !AtLeastWide(last, max + 1, metrics))
        return text;
    if (!last.isEmpty() && metrics.horizontalAdvance(last.left(PrefixLengthThrough(last, 0))) >= max)
        return text;
    QStringList wrapped;
    do {
        const QString head = SplitAtWidth(last, max, metrics);
        if (head.isEmpty()) {
            LOG(INFO) << "wrap_str is null then break";
            break;
        }
        wrapped << head;
    } while (AtLeastWide(last, max, metrics));
    if (!last.isEmpty())
        wrapped << last;
    lines.removeLast();
    lines << wrapped;
    return lines.join(QLatin1Char('\n'));
}

void PaintTextDialog::OnCursorPositionChanged()
{
    WrapLines(max_width_);
    FitWidth();
    FitHeight();
}

void PaintTextDialog::OnKeyReturnSlot()
{
    // The box grows at once; the text change that follows recomputes it.
    height_ += CursorLineHeight();
    setFixedHeight(height_);
}

void PaintTextDialog::OnPrevInputText(QString text)
{
    prev_text_ = text;
}

void PaintTextDialog::OnBackText() {}

void PaintTextDialog::OnKeySpace() {}

void PaintTextDialog::WrapLines(int max)
{
    const QString text = text_edit_->toPlainText();
    const QString wrapped = WrapLastLine(text, max, QFontMetrics(text_edit_->font()));
    if (wrapped == text)
        return;
    {
        // Setting the text would run this handler again, inside itself.
        const QSignalBlocker blocker(text_edit_);
        text_edit_->clear();
        text_edit_->setPlainText(wrapped);
    }
    text_edit_->moveCursor(QTextCursor::End);
}

void PaintTextDialog::FitWidth()
{
    const QFontMetrics metrics(text_edit_->font());
    int widest = 0;
    for (const QString& line : text_edit_->toPlainText().split(QLatin1Char('\n'), Qt::KeepEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    width_ = widest + digit_width_;
    text_edit_->setFixedWidth(width_);
    setFixedWidth(width_);
}

void PaintTextDialog::FitHeight()
{
    height_ = text_edit_->document()->lineCount() * CursorLineHeight();
    text_edit_->setFixedHeight(height_);
    setFixedHeight(height_);
}

int PaintTextDialog::CursorLineHeight() const
{
    const QRect cursor = text_edit_->cursorRect();
    return cursor.bottom() - cursor.top() + 1;
}

void PaintTextDialog::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QBrush(border_color_, Qt::SolidPattern), 1);
    pen.setDashPattern({5, 3, 5, 3});
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(0, 0, width(), height());
    painter.setPen(pen);
    painter.drawPath(path);
}

}  // namespace velqo
