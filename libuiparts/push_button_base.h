#pragma once

#include <QPushButton>

namespace velqo {

// A plain push button that reports hover and focus as signals.
class PushButtonBase : public QPushButton {
    Q_OBJECT
public:
    explicit PushButtonBase(QWidget* parent = nullptr);
    ~PushButtonBase() override;

signals:
    void SigMouseIn();
    void SigMouseOut();
    void SigFocusIn();
    void SigFocusOut();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace velqo
