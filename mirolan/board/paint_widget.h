// The widget inside the whiteboard's scroll area: it owns the board's pixels
// as a stack of layers (page image under a transparent drawing layer), plus a
// preview surface for the shape being dragged, paints them, and reports
// left-button mouse input together with the drawing layer.
#pragma once

#include "libuiparts/widget.h"
#include "mirolan/board/board_layer.h"

#include <QBrush>
#include <QImage>
#include <QMetaType>
#include <QPixmap>
#include <QRegion>

#include <functional>
#include <vector>

namespace velqo {

class PaintWidget : public Widget {
    Q_OBJECT
public:
    explicit PaintWidget(QWidget* parent = nullptr);

    // A new stack: base image as layer 0, a transparent width x height
    // drawing layer as layer 1; the widget takes the base image's size.
    void SetLayer(const QImage& base, int width, int height);
    // A fresh transparent drawing layer; the base image and the preview stay.
    // Does nothing before the first SetLayer.
    void ResetLayer(int width, int height);
    // The drawing layer; null before the first SetLayer or when its storage
    // could not be allocated.
    QImage* GetLayer();
    QPixmap* GetPreviewPixmap();
    // Called at the start of every paint, before the layers are read.
    void SetBeforePaint(std::function<void()> hook);
    void SetShapeMode(bool on);
    // The picture at the program folder + icon as cursor (hot spot 0, 15);
    // the cross cursor for an empty name or a picture that does not load.
    void SetPenCursor(QString icon);
    // Switches the mouse signals of every board on or off.
    void SetMouseEnabled(bool enabled);
    void SetBaseLayerVisible(bool visible);
    void ResizePreview(QSize size);
    // Repaints only what lies over rect of the layers (layer pixels); the
    // whole widget for an empty rect.
    void UpdateLayerRect(const QRect& rect);

    static bool IsMouseEnabled();

signals:
    void mousePress(QPoint point, QPoint gpoint, QImage* layer);
    void mouseMove(QPoint point, QImage* layer);
    void mouseRelease(QPoint point, QImage* layer);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool HasDrawingLayer() const;
    // Widget pixels per layer pixel; 0 without layers.
    double LayerScale() const;
    // Opaque while a visible page without alpha lies under the drawing: Qt
    // then fills nothing beneath the board before each paint.
    void UpdateOpaque();
    // What of rect the page layer does not cover at scale.
    QRegion Uncovered(const QRect& rect, double scale) const;

    bool shape_mode_ = false;
    int current_layer_ = 1;
    QPixmap preview_pixmap_;
    QBrush background_brush_;
    std::vector<BoardLayer> layers_;
    std::function<void()> before_paint_;
    // What UpdateLayerRect asked since the last paint, grown into one
    // rectangle (widget pixels) since the last far one.
    QRect asked_since_paint_;

    static bool mouse_enabled_;
};

}  // namespace velqo

// The drawing layer travels in the mouse signals.
Q_DECLARE_METATYPE(QImage*)
