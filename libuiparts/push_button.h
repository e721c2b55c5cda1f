#pragma once

#include <QPushButton>
#include <QString>

namespace velqo {

// A button drawn only from pictures: name, name + "_hover" and
// name + "_pressed" follow the mouse. It clicks on a left release inside,
// and draws no text, frame or focus mark.
class PushButton : public QPushButton {
    Q_OBJECT
public:
    enum ButtonStatus {
        Normal = 0,
        Hover = 1,
        Pressed = 2,
        Checked = 3,
        Unchecked = 4,
        Disabled = 5,
    };

    explicit PushButton(QWidget* parent = nullptr);
    ~PushButton() override;

    // Stores the name and resizes the button to the picture.
    virtual void setPicName(const QString& name);
    QString getPicName();
    // Disabled while the button is disabled, otherwise the stored status.
    ButtonStatus getButtonStatus();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The stored status, as the mouse left it.
    ButtonStatus StoredStatus() const;

private:
    int status_ = Normal;
    QString pic_name_;
    bool pressed_ = false;
};

}  // namespace velqo
