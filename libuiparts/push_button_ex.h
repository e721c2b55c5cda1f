#pragma once

#include "libuiparts/push_button.h"

class QLabel;

namespace velqo {

// A latching icon button with an optional caption: the first click keeps
// the "_pressed" icon, the next one releases it.
class PushButtonEx : public PushButton {
    Q_OBJECT
public:
    PushButtonEx(QString icon, QString text, QWidget* parent = nullptr);
    ~PushButtonEx() override;

    // Lets the owner reset the latch; repaints on the next paint.
    void setButtonStatus(const PushButton::ButtonStatus& status);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Puts the icon of the own status on the icon label.
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_name_;
    QLabel* icon_label_ = nullptr;
    PushButton::ButtonStatus status_ = Normal;
};

}  // namespace velqo
