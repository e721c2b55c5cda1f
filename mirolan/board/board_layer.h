// One image layer of the whiteboard: layer 0 holds the page image (or a
// plain board), layer 1 the transparent drawing layer.
#pragma once

#include <QImage>
#include <QString>

namespace velqo {

struct BoardLayer {
    BoardLayer() = default;
    // A layer made from an image is visible.
    explicit BoardLayer(const QImage& layer_image) : image(layer_image), visible(true) {}

    bool IsVisible() const { return visible; }
    void SetVisible(bool value) { visible = value; }

    QImage image;
    QString name;
    bool visible = false;
};

}  // namespace velqo
