// The text tool's floating box: a frameless tool window with a dashed
// border around a transparent edit. It grows with its text and wraps the
// last line at the right edge of the board; the tool bar commits its text
// as a text stroke at the next text-mode click.
#pragma once

#include "mirolan/board/draw_pen_param.h"
#include "mirolan/board/paint_context.h"
#include "mirolan/board/text_edit_ex.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace velqo {

class PaintTextDialog : public QWidget {
    Q_OBJECT
public:
    PaintTextDialog(QWidget* parent, QColor color);

    // Font, colour and available width of the text tool settings.
    void SetTextParam(const DrawPenParam& param);
    void SetTextParam(const PaintContext& ctx);
    QString GetText() const;
    void SetTextFocus();
    void SetTextFont(QFont font);
    void SetTextColor(QColor color);
    void FitHeight();

    // The native window id of the open box, 0 when there is none.
    static WId FindTextDialogWindowId();

    // The committed text rectangle takes its size from here.
    int GetBoxWidth() const { return width_; }
    int GetBoxHeight() const { return height_; }
    TextEditEx* GetTextEdit() const { return text_edit_; }

    // The first part of line no wider than max less a margin; line keeps the
    // rest. Empty when no prefix reaches the limit.
    static QString SplitAtWidth(QString& line, int max, const QFontMetrics& metrics);
    // Wraps only the last line of text at max; returns the new text (the
    // same text when nothing could be wrapped).
    static QString WrapLastLine(const QString& text, int max, const QFontMetrics& metrics);

public slots:
    void OnCursorPositionChanged();
    void OnKeyReturnSlot();
    void OnPrevInputText(QString text);
    void OnBackText();
    void OnKeySpace();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void WrapLines(int max);
    void FitWidth();
    int CursorLineHeight() const;

    int width_ = 10;
    int height_ = 30;
    int digit_width_ = 0;
    int line_height_ = 0;
    int max_width_ = 0;
    QFont font_;
    QColor border_color_;
    TextEditEx* text_edit_ = nullptr;
    QString prev_text_;
};

}  // namespace velqo
