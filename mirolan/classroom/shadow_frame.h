// A frame that paints a picture stretched as a nine-patch over its whole
// size, for cards with soft shadowed edges (the device-test notice; the
// main window's download list and courseware pop-up may use it too). Like
// the widget library's Label, it lives outside the namespace.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QString>

class ShadowFrame : public QFrame {
public:
    explicit ShadowFrame(QWidget* parent = nullptr);

    void SetImagePath(QString path);
    // The picture is cut at these points' x and y values.
    void SetNinePatchPoints(QPoint first, QPoint second);

    QString GetImagePath() const { return image_path_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString image_path_;
    QPoint first_;
    QPoint second_;
    // The picture of image_path_, read once.
    QPixmap picture_;
};
