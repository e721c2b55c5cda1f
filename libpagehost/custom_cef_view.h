#pragma once

#include "platform/cefview/qcef_view.h"

// The view with the library's answers to URL requests and queries: both
// are shown in an information box; a query is answered with its own text in
// upper case. Only pages below the program folder's "html" folder may use
// its bridge, and a download's suggested name is made a safe file name.
class CustomCefView : public velqo::QCefView {
    Q_OBJECT
public:
    explicit CustomCefView(const QString& url, QWidget* parent = nullptr);

    // Sends the page a random colour as event "colorChangedEvent".
    void changeColor();

protected:
    void onQCefUrlRequest(const QString& url) override;
    void onQCefQueryRequest(const velqo::QCefQuery& query) override;
    void onInvokeMethodNotify(int browserId, int frameId, const QString& method,
                              const QVariantList& arguments) override;

private:
    // False when this view was destroyed while the box was open.
    bool ShowInformation(const QString& title, const QString& text);
};
