/*
 * Draws a coloured placeholder over an empty text edit in place of Qt's own. While the custom
 * colour is valid, Qt's placeholder is made transparent through the palette; each paint takes over
 * its text, lets QTextEdit paint and then draws on top. TextEdit adds only a style sheet.
 */
#include "libuiparts/custom_color_placeholder_text_edit.h"

#include "libuiparts/scroll_bar_style.h"

#include <QPainter>

#include <algorithm>

namespace velqo {

// The palette's placeholder colour has to be saved before HideQtPlaceholder overwrites it, or
// there would be nothing to restore later.
CustomColorPlaceholderTextEdit::CustomColorPlaceholderTextEdit(QWidget* parent)
    : QTextEdit(parent), qt_placeholder_color_(palette().color(QPalette::PlaceholderText))
{
    HideQtPlaceholder(true);
}

CustomColorPlaceholderTextEdit::~CustomColorPlaceholderTextEdit() = default;

const QColor& CustomColorPlaceholderTextEdit::customPlaceholderColor() const
{
    return placeholder_color_;
}

const QString& CustomColorPlaceholderTextEdit::customPlaceholderText() const
{
    return placeholder_text_;
}

void CustomColorPlaceholderTextEdit::setCustomPlaceholderColor(const QColor& color)
{
    placeholder_color_ = color;
    // A valid colour hides Qt's placeholder, an invalid one brings it back in its saved colour, so
    // one of the two is in use at a time.
    HideQtPlaceholder(color.isValid());
    viewport()->update();
}

// Qt's own placeholder would show under ours (top left, word-wrapped), so
// it is painted invisible while ours is on.
void CustomColorPlaceholderTextEdit::HideQtPlaceholder(bool hide)
{
    QPalette colours = palette();
    colours.setColor(QPalette::PlaceholderText, hide ? QColor(Qt::transparent) : qt_placeholder_color_);
    setPalette(colours);
}

bool CustomColorPlaceholderTextEdit::CustomDrawing() const
{
    // Either text is enough: Qt's may not have been taken over yet, or only the one kept from an
    // earlier paint may be left.
    return placeholder_color_.isValid() && toPlainText().isEmpty() &&
           !(placeholderText().isEmpty() && placeholder_text_.isEmpty());
}

void CustomColorPlaceholderTextEdit::paintEvent(QPaintEvent* event)
{
    if (!CustomDrawing()) {
        QTextEdit::paintEvent(event);
        return;
    }
    if (!placeholderText().isEmpty())
        placeholder_text_ = placeholderText();
    // The base paints first, since its background would otherwise cover the placeholder.
    QTextEdit::paintEvent(event);
    DrawPlaceholder();
}

// On the viewport, where the edit's paint events happen.
void CustomColorPlaceholderTextEdit::DrawPlaceholder()
{
    QPainter painter(viewport());
    painter.setPen(placeholder_color_);
    const QFontMetrics metrics = fontMetrics();
    QRect area = viewport()->rect();
    // A negative left bearing means glyphs reach left of their origin; a bearing of -2 moves the
    // left edge in by 2 + 3 = 5 pixels.
    area.setLeft(area.left() + std::max(0, -metrics.minLeftBearing()) + 3);
    painter.drawText(area, Qt::AlignVCenter,
                     metrics.elidedText(placeholder_text_, Qt::ElideRight, area.width()));
}

TextEdit::TextEdit(QWidget* parent) : CustomColorPlaceholderTextEdit(parent)
{
    InitWindow();
}

TextEdit::~TextEdit() = default;

void TextEdit::InitWindow()
{
    setStyleSheet(QStringLiteral("QTextEdit {border:1px solid rgb(180, 180, 180);}QTextEdit "
                                 "QAbstractItemView::item {height:40px;}QTextEdit::drop-down "
                                 "{width:20px;border:none;}") +
                  ThinScrollBarStyle());
}

}  // namespace velqo
