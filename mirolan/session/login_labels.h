#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace velqo {

// A label that draws a picture stretched under its own content (the
// student window's loading animation sits on one).
class BackgroundLabel : public QLabel {
    Q_OBJECT
public:
    explicit BackgroundLabel(QWidget* parent = nullptr);

    // Loads the picture and fixes the label to its size.
    void SetBackgroundImage(const QString& path);
    void SetBackground(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap background_;
};

// A flat white text link that greys under the cursor.
class HyperlinkLabel : public QPushButton {
    Q_OBJECT
public:
    explicit HyperlinkLabel(const QString& text = QString(), QWidget* parent = nullptr);

    static const char kNormalStyle[];
    static const char kHoverStyle[];

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The student window's link: grey, red under the cursor.
class HyperlinkLabel2 : public QPushButton {
    Q_OBJECT
public:
    explicit HyperlinkLabel2(const QString& text = QString(), QWidget* parent = nullptr);

    static const char kNormalStyle[];
    static const char kHoverStyle[];

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace velqo
