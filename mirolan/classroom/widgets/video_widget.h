// A video surface: a frame whose render surface (a label with a native
// window of its own) is where the audio/video engine draws a participant's
// video. While the surface is hidden the frame's colour and picture show.
// A small logo floats over its top-left corner.
#pragma once

#include <QFrame>
#include <QString>

class Label;
class QLabel;

namespace velqo {

class VideoWidget : public QFrame {
    Q_OBJECT
public:
    explicit VideoWidget(QWidget* parent = nullptr);
    ~VideoWidget() override;

    uint GetUid() const { return uid_; }
    void SetUid(uint uid) { uid_ = uid; }

    // The render surface's native window, handed to the engine.
    virtual WId GetWindowId();
    // Each replaces the colour (or picture) given before.
    virtual void SetBackgroundColor(const QString& color);
    virtual void SetBackgroundImage(const QString& path);
    virtual void SetVideoVisible(bool visible);
    virtual void SetVideoState(int state);
    virtual Label* GetVideoLabel();
    virtual void ShowVideo();
    virtual void HideVideo();
    virtual void OnWindowState(Qt::WindowStates state);

    QLabel* GetLogo() const { return logo_; }

signals:
    void SigClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ApplyStyles();

    uint uid_ = 0;
    Label* render_surface_ = nullptr;
    QLabel* logo_ = nullptr;
    QString color_;
    QString image_;
    bool has_color_ = false;
    bool has_image_ = false;
};

}  // namespace velqo
