#pragma once

#include "libuiparts/dialog.h"
#include "libuiparts/shadow_painter.h"

class QBrush;
class QPainter;
class QRegion;

namespace velqo {

// Frameless opaque window with a white body rounded by 2 px; the shadow
// images show only in the corners the rounding leaves open.
class NoDropShadowWidget : public Dialog {
    Q_OBJECT
public:
    explicit NoDropShadowWidget(QWidget* parent = nullptr);

    void setShadowWidth(int width);
    int shadowWidth() const;
    void setShadowHeight(int height);
    int shadowHeight() const;
    void enableDropShadow(bool enable);

protected:
    void drawWindowShadow(QPainter& painter);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QRegion SolidPart(const QRect& body);
    void PaintBackground(QPainter& painter, const QRect& part);
    void FillPart(QPainter& painter, const QRect& part, const QBrush& brush);

    ShadowPainter shadow_;
    int shadow_width_ = 0;
    int shadow_height_ = 0;
    bool shadow_enabled_ = true;
};

}  // namespace velqo
