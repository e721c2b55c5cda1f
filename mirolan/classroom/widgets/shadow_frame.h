// A frame that paints a picture stretched as a nine-patch over its whole
// size, for cards with soft shadowed edges (the device-test notice, the
// main window's download list, the courseware pop-up). Like the widget
// library's Label, it lives outside the namespace.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QString>

class ShadowFrame : public QFrame {
public:
    explicit ShadowFrame(QWidget* parent = nullptr);

    // Neither setter repaints: the next paint uses the values.
    void SetImagePath(QString path);
    // The picture is cut at these points' x and y values.
    void SetNinePatchPoints(QPoint first, QPoint second);

    QString GetImagePath() const { return image_path_; }
    QPoint GetFirstPoint() const { return first_; }
    QPoint GetSecondPoint() const { return second_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString image_path_;
    QPoint first_;
    QPoint second_;
    // The picture of image_path_, read once.
    QPixmap picture_;
};
