#pragma once

#include <QString>
#include <QToolButton>

namespace velqo {

// An icon-over-text tool button with a soft veil while hovered or held
// down. It clicks on the left press, not on the release.
class ToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit ToolButton(QString icon, QWidget* parent = nullptr);
    ~ToolButton() override;

    void setMousePress(bool pressed);
    bool getMousePress();
    bool getMouseHover();
    // Written into the current palette; shows at the next repaint.
    void setTextColor(const QColor& color);
    void setTextFont(const QFont& font);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // A vertical veil over the whole button with the given alphas at the
    // top, the middle and the bottom.
    void painterInfo(int top, int middle, int bottom);

private:
    bool mouse_hover_ = false;
    bool mouse_press_ = false;
};

// A tool button carrying a number it does not draw.
class BadgeNumberButton : public ToolButton {
    Q_OBJECT
public:
    explicit BadgeNumberButton(QWidget* parent = nullptr);
    ~BadgeNumberButton() override;

    int GetNumber();
    void SetNumber(int number);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_ = 0;
};

// Light text and bold font, shared by the tool buttons that may draw text.
void DressToolButton(QToolButton* button);
// The colour of the button text of every colour group, set in place.
void SetToolButtonTextColor(QToolButton* button, const QColor& color);

}  // namespace velqo
