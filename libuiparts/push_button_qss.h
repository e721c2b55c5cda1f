#pragma once

#include <QPushButton>
#include <QString>

namespace velqo {

// A push button dressed by a style sheet: the picture at rest, the
// picture + "_pressed" when hovered, pressed or checked.
class PushButtonQss : public QPushButton {
    Q_OBJECT
public:
    explicit PushButtonQss(QString picture, QWidget* parent = nullptr);
    ~PushButtonQss() override;
};

}  // namespace velqo
