// The sticker panel: a small frameless window with three tabs ("sticker",
// "expression", "face") over the three sticker pages. It floats over a
// video surface; choosing an item changes nothing but the buttons' states.
#pragma once

#include "libuiparts/widget.h"

#include <QString>

#include <vector>

class QPixmap;
class QStackedWidget;

namespace velqo {

class StarRatingButton;

class VideoStickerWidget : public Widget {
    Q_OBJECT
public:
    static constexpr int kTabBarHeight = 26;
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 62;

    explicit VideoStickerWidget(QWidget* parent = nullptr);
    ~VideoStickerWidget() override;

    // Builds the tabs and pages and shows the first page; call once.
    bool InitializeWindow() override;
    // The sticker folder: the skins folder + "/default/VideoSticker".
    QString GetSkinsDirPath() override;

    const std::vector<StarRatingButton*>& GetTabButtons() const { return tab_buttons_; }
    QStackedWidget* GetPages() const { return pages_; }

public slots:
    void OnTurnPage(int index);
    // Choosing an item has no effect yet.
    void OnStickerButtonClicked(int index);
    void OnGestureButtonClicked(int index);
    void OnFaceButtonClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap* background_ = nullptr;
    std::vector<StarRatingButton*> tab_buttons_;
    QStackedWidget* pages_ = nullptr;
};

}  // namespace velqo
