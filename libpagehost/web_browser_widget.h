#pragma once

#include "libpagehost/qcef_view_widget.h"

namespace velqo {

// The page widget the programs create and derive from.
class WebBrowserWidget : public QCefViewWidget {
    Q_OBJECT
public:
    explicit WebBrowserWidget(const QString& url, QWidget* parent = nullptr);
};

}  // namespace velqo
