#pragma once

#include "libuiparts/resize_shadow_widget.h"

#include <QString>

#include <string>

namespace velqo {

class TitleWidget;
class WebBrowserWidget;

// A window of an older shell: a title bar over a web-mail page, resizable
// at its edges. Nothing in the client opens it.
class MainWidget : public ResizeShadowWidget {
    Q_OBJECT
public:
    // The page the window shows, and the enterprise site its slot opens.
    static QString PortalAddress();
    static QString EnterpriseAddress();

    explicit MainWidget(QWidget* parent = nullptr, const QString& portal = PortalAddress());
    ~MainWidget() override;

    // The address enterpriseManager opens for a number and a signature.
    static QString EnterpriseManagerUrl(int number, const std::wstring& sign);
    void SetEnterpriseAccount(int number, const std::wstring& sign);

    TitleWidget* GetTitle() const { return title_; }
    WebBrowserWidget* GetWebView() const { return web_; }

public slots:
    void addContacts();
    void enterpriseManager();
    void systemMenu();
    void slotShowMaxWindow();
    void slotShowMinWindow();
    void slotSysMenuOption(int option);
    void slotReleaseMouse();
    void slotErrorMessageBox(int errorno);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int number_ = 0;
    std::wstring sign_;
    TitleWidget* title_ = nullptr;
    WebBrowserWidget* web_ = nullptr;
};

}  // namespace velqo
