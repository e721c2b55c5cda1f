#pragma once

#include "libuiparts/shadow_move_widget.h"

#include <QString>

namespace velqo {

class MainWindowTitleWidget;
class ShadowWindow;
class WebBrowserWidget;

// A movable window with the main window's title bar over one page, framed
// by a shadow window of its own. The client shows the reset-password page
// in the browser program instead; this window is kept for callers that want
// the page inside the client.
class ForgetPasswordWidget : public ShadowMoveWidget {
    Q_OBJECT
public:
    ForgetPasswordWidget(const QString& url, QWidget* parent = nullptr);
    ~ForgetPasswordWidget() override;

    void SetUrl(const QString& url);
    // The shadow first, then the window over it.
    void ShowWithShadow();

    MainWindowTitleWidget* GetTitle() const { return title_; }
    WebBrowserWidget* GetWebView() const { return web_; }
    ShadowWindow* GetShadowWindow() const { return shadow_; }

private:
    QString url_;
    MainWindowTitleWidget* title_ = nullptr;
    WebBrowserWidget* web_ = nullptr;
    ShadowWindow* shadow_ = nullptr;
};

}  // namespace velqo
