#pragma once

#include <QPushButton>
#include <QString>

namespace velqo {

// A text link: black 20 px text, underlined under the cursor, exactly as
// wide as its text plus a tenth.
class WordsLineButton : public QPushButton {
    Q_OBJECT
public:
    explicit WordsLineButton(QString text, QWidget* parent = nullptr);
    ~WordsLineButton() override;

    // Stores and shows the text and fixes the width to it.
    void setWindowText(const QString& text);
    QString windowText();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString window_text_;
};

}  // namespace velqo
