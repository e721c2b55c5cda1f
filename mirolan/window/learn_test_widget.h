#pragma once

#include "libuiparts/resize_shadow_widget.h"

#include <QString>

#include <memory>

namespace velqo {

class ImagePushButton;
class WebBrowserWidget;

// The large window in which the home page shows a learning test: one web
// page under a close button, modal for the whole application. Closing it
// only hides it; the home page shows the same window again next time.
class LearnTestWidget : public ResizeShadowWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1167;
    static constexpr int kHeight = 737;

    LearnTestWidget(const QString& url, QWidget* parent = nullptr);
    ~LearnTestWidget() override;

    // What the home page does on a learning-test request: make the window
    // on the first request (the address of later requests is not used),
    // then show it application-modal.
    static LearnTestWidget* Open(std::unique_ptr<LearnTestWidget>& window, const QString& url);

    void SetUrl(const QString& url);

    WebBrowserWidget* GetWebView() const { return web_; }
    ImagePushButton* GetCloseButton() const { return close_; }

private:
    WebBrowserWidget* web_ = nullptr;
    ImagePushButton* close_ = nullptr;
};

}  // namespace velqo
