// A stand-alone window for trying the sticker panel: a picture fills it and
// the panel, as wide as the window, pops up near its bottom edge.
#pragma once

#include "libuiparts/widget.h"

#include <QString>

class QPixmap;

namespace velqo {

class VideoStickerWidget;

class VideoStickerTestingWidget : public Widget {
    Q_OBJECT
public:
    static constexpr const char* kTestPicture = "d:/share/0.jpg";
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 500;
    static const QPoint kPanelOffset;

    explicit VideoStickerTestingWidget(QWidget* parent = nullptr,
                                       const QString& picture = QLatin1String(kTestPicture));
    ~VideoStickerTestingWidget() override;

    VideoStickerWidget* GetStickerPanel() const { return sticker_panel_; }

protected:
    void enterEvent(QEvent* event) override;
    // Hides the panel unless the pointer went onto it.
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    VideoStickerWidget* sticker_panel_ = nullptr;
    QPixmap* test_picture_ = nullptr;
};

}  // namespace velqo
