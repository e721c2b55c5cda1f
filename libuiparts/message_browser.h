#pragma once

#include <QTextBrowser>

namespace velqo {

// A read-only text box that, with auto height on, is always exactly as high
// as its text, so it never needs a vertical scroll bar.
class MessageBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit MessageBrowser(QWidget* parent = nullptr, bool autoHeight = true);
    ~MessageBrowser() override;

    void SetAutoHeight(bool autoHeight);
    void ResetHeight();
    // The bubble of one's own messages or of someone else's.
    void SetMyStyle(bool own);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool auto_height_ = true;
};

}  // namespace velqo
