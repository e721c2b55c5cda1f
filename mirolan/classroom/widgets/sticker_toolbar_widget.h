// One row of picture buttons of the sticker panel: a close button, then one
// checkable button per picture of which at most one is on. The three pages
// (video stickers, gestures and expressions, face filters) each know their
// own pictures.
#pragma once

#include "libuiparts/widget.h"

#include <QString>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QToolButton;

namespace velqo {

class StickerToolbarWidget : public Widget {
    Q_OBJECT
public:
    static constexpr int kButtonSide = 32;
    static constexpr int kIconSide = 30;

    explicit StickerToolbarWidget(QWidget* parent = nullptr);
    ~StickerToolbarWidget() override;

    // The sticker folder: the skins folder + "/default/VideoSticker".
    QString GetSkinsDirPath() override;
    // Builds the row; later calls change nothing.
    virtual void InitButtons(const std::vector<QString>& paths);

    const std::vector<QToolButton*>& GetItemButtons() const { return item_buttons_; }
    QToolButton* GetCloseButton() const { return close_button_; }
    // The pictures the row was built from, in button order.
    const std::vector<QString>& GetItemPictures() const { return item_pictures_; }

signals:
    void SigButtonClicked(int index);

public slots:
    virtual void OnButtonClicked(int index);

private:
    QToolButton* NewButton(const QString& picture);

    std::vector<QToolButton*> item_buttons_;
    std::vector<QString> item_pictures_;
    QToolButton* close_button_ = nullptr;
    QButtonGroup* group_ = nullptr;
};

// Video stickers.
class StickerWidget : public StickerToolbarWidget {
    Q_OBJECT
public:
    explicit StickerWidget(QWidget* parent = nullptr);
    bool InitializeWindow() override;
    QString GetSkinsDirPath() override;
};

// Gesture and expression effects.
class GestureWidget : public StickerToolbarWidget {
    Q_OBJECT
public:
    explicit GestureWidget(QWidget* parent = nullptr);
    bool InitializeWindow() override;
    QString GetSkinsDirPath() override;
};

// Face filters.
class FaceWidget : public StickerToolbarWidget {
    Q_OBJECT
public:
    explicit FaceWidget(QWidget* parent = nullptr);
    bool InitializeWindow() override;
    QString GetSkinsDirPath() override;
};

}  // namespace velqo
