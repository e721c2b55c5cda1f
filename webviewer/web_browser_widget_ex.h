#pragma once

#include "libpagehost/web_browser_widget.h"

namespace velqo {

// The browser program's page: a request {"requesttype":28} asks for a new
// login; everything else, and failed loads, are ignored.
class WebBrowserWidgetEx : public WebBrowserWidget {
    Q_OBJECT
public:
    explicit WebBrowserWidgetEx(const QString& url, QWidget* parent = nullptr);

public slots:
    void loadError(int error_code) override;
    QString Invoke(QString script) override;

signals:
    void SigRelogin();
};

}  // namespace velqo
