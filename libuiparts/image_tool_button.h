#pragma once

#include <QString>
#include <QToolButton>

namespace velqo {

// A tool button drawn entirely from three pictures chosen by its state.
// It clicks on the left press.
class ImageToolButton : public QToolButton {
    Q_OBJECT
public:
    enum ButtonState {
        Normal = 0,
        Hover = 1,
        Pressed = 2,
        Initial = 4,
    };

    ImageToolButton(const QString& normal, const QString& hover, const QString& pressed,
                    QWidget* parent = nullptr);
    ~ImageToolButton() override;

    ButtonState GetButtonState();
    void SetButtonState(ButtonState state);
    // Pressed when true, Normal when false; repaints.
    void SetMousePress(bool pressed);
    void SetTextColor(const QColor& color);
    void SetTextFont(const QFont& font);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Sets the state and repaints.
    void ShowState(ButtonState state);

private:
    QString normal_;
    QString hover_;
    QString pressed_;
    int state_ = Initial;
};

// A rating star: once pressed it stays selected through hovering until
// its owner releases it.
class StarRatingButton : public ImageToolButton {
    Q_OBJECT
public:
    StarRatingButton(const QString& normal, const QString& hover, const QString& pressed,
                     QWidget* parent = nullptr);
    ~StarRatingButton() override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace velqo
