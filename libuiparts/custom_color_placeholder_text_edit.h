#pragma once

#include <QColor>
#include <QString>
#include <QTextEdit>

namespace velqo {

// A text edit that draws its placeholder in a colour of its own, elided to
// one vertically centred line, while the edit is empty.
class CustomColorPlaceholderTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CustomColorPlaceholderTextEdit(QWidget* parent = nullptr);
    ~CustomColorPlaceholderTextEdit() override;

    const QColor& customPlaceholderColor() const;
    // Taken over from QTextEdit's placeholder text at the next paint.
    const QString& customPlaceholderText() const;
    // An invalid colour switches the custom drawing off.
    void setCustomPlaceholderColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool CustomDrawing() const;
    void DrawPlaceholder();
    void HideQtPlaceholder(bool hide);

    QString placeholder_text_;
    QColor placeholder_color_{0, 0, 0, 128};
    QColor qt_placeholder_color_;
};

// The edit with the library's frame and thin scroll bar.
class TextEdit : public CustomColorPlaceholderTextEdit {
    Q_OBJECT
public:
    explicit TextEdit(QWidget* parent = nullptr);
    ~TextEdit() override;

    void InitWindow();
};

}  // namespace velqo
