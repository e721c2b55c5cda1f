#pragma once

#include "libuiparts/shadow_move_widget.h"

#include <QSize>
#include <QString>

class QTimer;

namespace velqo {

class ToolbarWidget;
class WebBrowserWidgetEx;

// The browser program's window: a title bar over one page. Initialising it
// ends the running client; its close button, or the page's request for a
// new login, starts the client again and ends the program.
class BrowserWindow : public ShadowMoveWidget {
    Q_OBJECT
public:
    explicit BrowserWindow(const QString& url, QWidget* parent = nullptr);

    bool InitializeWindow() override;
    // Pairs the window with its frame (the shadow window) and keeps it, to
    // centre it on the first show.
    void setDropShadowWindow(QWidget* frame);

    ToolbarWidget* toolbar() const { return toolbar_; }
    WebBrowserWidgetEx* page() const { return page_; }

public slots:
    void OnReloadWebPage();
    void OnMinimizeWidget();
    void OnCloseWidget();
    void OnDelayShowTimeOut();

protected:
    void showEvent(QShowEvent* event) override;
    // Ends the client, then builds the window around the given title bar.
    bool BuildWindow(ToolbarWidget* toolbar);

private:
    void LayOut();

    QString url_;
    QWidget* frame_ = nullptr;
    ToolbarWidget* toolbar_ = nullptr;
    WebBrowserWidgetEx* page_ = nullptr;
    bool first_show_ = true;
    bool closing_ = false;
    QTimer* delay_timer_ = nullptr;
};

class TeacherBrowserWindow : public BrowserWindow {
    Q_OBJECT
public:
    explicit TeacherBrowserWindow(const QString& url, QWidget* parent = nullptr);
};

class StudentBrowserWindow : public BrowserWindow {
    Q_OBJECT
public:
    explicit StudentBrowserWindow(const QString& url, QWidget* parent = nullptr);

    bool InitializeWindow() override;
};

// The window's size on a screen with the given available area.
QSize BrowserWindowSize(const QSize& available);
// "userType=student" anywhere in the URL, case-sensitive.
bool IsStudentUrl(const QString& url);

}  // namespace velqo
