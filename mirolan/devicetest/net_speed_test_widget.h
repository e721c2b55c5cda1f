#pragma once

#include "libuiparts/shadow_move_widget.h"
#include "libuiparts/widget.h"

namespace velqo {

class ImagePushButton;
class WebBrowserWidget;

// The thin orange bar above the speed-test page, with a close button at its
// top right.
class NetSpeedTestTitleWidget : public Widget {
    Q_OBJECT
public:
    explicit NetSpeedTestTitleWidget(QWidget* parent = nullptr);

    // The main window's pictures.
    QString GetSkinsDirPath() override;
    ImagePushButton* GetCloseButton() const { return close_button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImagePushButton* close_button_ = nullptr;
};

// A movable window that shows a broadband speed-measurement page under a
// 30 px title bar. The page's address is configurable (SpeedTestPageAddress).
class NetSpeedTestWidget : public ShadowMoveWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 722;
    static constexpr int kHeight = 542;
    static constexpr int kTitleHeight = 30;

    explicit NetSpeedTestWidget(QWidget* parent = nullptr);
    // The window on another page (tools, tests).
    NetSpeedTestWidget(const QString& address, QWidget* parent);

    NetSpeedTestTitleWidget* GetTitleWidget() const { return title_widget_; }
    WebBrowserWidget* GetWebView() const { return web_view_; }

private:
    NetSpeedTestTitleWidget* title_widget_ = nullptr;
    WebBrowserWidget* web_view_ = nullptr;
};

}  // namespace velqo
