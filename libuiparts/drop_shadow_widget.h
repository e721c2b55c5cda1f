#pragma once

#include "libuiparts/dialog.h"
#include "libuiparts/shadow_painter.h"

#include <QRect>

class QPainter;

namespace velqo {

// Frameless translucent window that draws a soft shadow around a rounded
// body. The body is left unfilled here: the derived window paints it.
class DropShadowWidget : public Dialog {
    Q_OBJECT
public:
    explicit DropShadowWidget(QWidget* parent = nullptr);

    // Margins between the window edge and the body; used at the next paint
    // (and, for the layout, at the next resize).
    void setShadowWidth(int width);
    int shadowWidth() const;
    void setShadowHeight(int height);
    int shadowHeight() const;

    // The body: the widget rectangle inset by the margins.
    QRect shadowRect();
    void enableDropShadow(bool enable);
    void setRoundedSize(float size);

protected:
    void drawWindowShadow(QPainter& painter);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ShadowPainter shadow_;
    int shadow_width_ = 5;
    int shadow_height_ = 5;
    bool shadow_enabled_ = true;
    float rounded_size_ = 2.0f;
};

}  // namespace velqo
