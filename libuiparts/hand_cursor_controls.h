/*
 * Declares thin subclasses of three Qt controls. They have no Q_OBJECT macro, so they add no
 * signals or slots and their meta-object still reports the Qt class, such as QPushButton.
 */
#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace velqo {

// Standard controls that only show the pointing-hand cursor.
class HandCursorButton : public QPushButton {
public:
    explicit HandCursorButton(QWidget* parent = nullptr);
    ~HandCursorButton() override;
};

class HandCursorCheckBox : public QCheckBox {
public:
    explicit HandCursorCheckBox(QWidget* parent = nullptr);
    ~HandCursorCheckBox() override;
};

class HandCursorRadioButton : public QRadioButton {
public:
    explicit HandCursorRadioButton(QWidget* parent = nullptr);
    ~HandCursorRadioButton() override;
};

}  // namespace velqo
