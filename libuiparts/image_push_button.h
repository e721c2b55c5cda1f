#pragma once

#include "libuiparts/push_button_image_group.h"

namespace velqo {

// A picture button with one complete picture path per state (normal,
// hover, pressed, disabled), drawn scaled over the button. No text.
class ImagePushButton : public PushButtonImageGroup4 {
public:
    ImagePushButton(const QString& normal, const QString& hover, const QString& pressed,
                    QWidget* parent = nullptr);
    explicit ImagePushButton(QWidget* parent = nullptr);
    ~ImagePushButton() override;

    void setNormalImage(const QString& path);
    void setHoverImage(const QString& path);
    void setPressedImage(const QString& path);
    void setDisabledImage(const QString& path);

    QString NormalImage() const { return normal_; }
    QString HoverImage() const { return hover_; }
    QString PressedImage() const { return pressed_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString normal_;
    QString hover_;
    QString pressed_;
    QString disabled_;
};

// Also reports every release, inside or outside, as SigMouseRelease.
class MainMenuImagePushButton : public ImagePushButton {
    Q_OBJECT
public:
    MainMenuImagePushButton(const QString& normal, const QString& hover, const QString& pressed,
                            QWidget* parent = nullptr);
    explicit MainMenuImagePushButton(QWidget* parent = nullptr);
    ~MainMenuImagePushButton() override;

signals:
    void SigMouseRelease();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace velqo
