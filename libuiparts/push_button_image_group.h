#pragma once

#include "libuiparts/push_button.h"

#include <QPixmap>

namespace velqo {

// A picture button whose picture is one horizontal strip of four equal
// cells: normal, (unused), hover, pressed. The button is one cell big.
class PushButtonImageGroup4 : public PushButton {
    Q_OBJECT
public:
    explicit PushButtonImageGroup4(QWidget* parent = nullptr);
    ~PushButtonImageGroup4() override;

    void setPicName(const QString& name) override;
    virtual void cuttingImage();
    // While set only the pressed cell is drawn, without the text.
    void setMousePress(bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Cuts the strip into cells of width W / count; the cells at the given
    // indexes become the three state images.
    void CutStrip(int count, int normal, int hover, int pressed);

private:
    QPixmap normal_image_;
    QPixmap hover_image_;
    QPixmap pressed_image_;
    bool mouse_press_ = false;
};

// The same with three cells: normal, hover, pressed.
class PushButtonImageGroup3 : public PushButtonImageGroup4 {
public:
    explicit PushButtonImageGroup3(QWidget* parent = nullptr);
    ~PushButtonImageGroup3() override;

    void cuttingImage() override;
};

}  // namespace velqo
