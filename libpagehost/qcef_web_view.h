#pragma once

#include "libpagehost/custom_cef_view.h"

namespace velqo {

class QCefViewWidget;

// The view inside every page widget. The page calls the program with
// clientBridge.invokeMethod("callClientFun", text), which reaches the
// handler's Invoke; the program calls a page function by an event named
// after it whose property "args" holds the text. Only allowed pages
// (AllowedPages) may use the bridge.
class QCefWebView : public CustomCefView {
    Q_OBJECT
public:
    explicit QCefWebView(const QString& url, QWidget* parent = nullptr);

    // Not owned; null empties it.
    virtual void setInvokeHandler(QCefViewWidget* handler);
    virtual void callWebFunction(const QString& function, const QString& args);

signals:
    // Declared for callers that connect it; never emitted.
    void sigRequestResponse(bool result);
    void SigLoadError(int code);

protected:
    void onLoadStart() override;
    void onLoadEnd(int code) override;
    void onLoadError(int code, const QString& text, const QString& url) override;
    void onInvokeMethodNotify(int browserId, int frameId, const QString& method,
                              const QVariantList& arguments) override;

private:
    QCefViewWidget* outer_hanlder_ = nullptr;
};

}  // namespace velqo
