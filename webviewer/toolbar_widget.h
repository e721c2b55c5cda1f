#pragma once

#include "libuiparts/widget.h"

#include <QBrush>
#include <QPixmap>

class QAbstractButton;

namespace velqo {

// The teacher window's title bar: a picture on a coloured ground and the
// reload, minimise and close buttons at the right.
class ToolbarWidget : public Widget {
    Q_OBJECT
public:
    explicit ToolbarWidget(QWidget* parent = nullptr);

    bool InitializeWindow() override;
    QString GetSkinsDirPath() override;

    const QBrush& background() const { return background_; }
    const QPixmap& picture() const { return picture_; }

signals:
    void SigReloadWebPage();
    void SigMinimizeWidget();
    void SigCloseWidget();

protected:
    void paintEvent(QPaintEvent* event) override;

    QBrush background_;
    QPixmap picture_;
    QAbstractButton* reload_ = nullptr;
    QAbstractButton* minimize_ = nullptr;
    QAbstractButton* close_ = nullptr;
};

// The student window's title bar: dark ground, the logo, 60 pixels high.
class ToolbarWidget2 : public ToolbarWidget {
    Q_OBJECT
public:
    explicit ToolbarWidget2(QWidget* parent = nullptr);

    bool InitializeWindow() override;
    QString GetSkinsDirPath() override;
};

}  // namespace velqo
