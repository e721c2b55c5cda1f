#pragma once

#include "inkboard/handwrite_device_callback.h"
#include "inkboard/inkboard_state_notify.h"
#include "inkboard/pen_info.h"
#include "libuiparts/widget.h"

#include <QPoint>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace velqo {

class Inkboard;
class PaintArea;

// Page 4 of the device-test wizard: connect the handwriting pad, write on a
// small board with the pen, clear it, disconnect. Pen samples become mouse
// presses and releases on the board while the system cursor follows the
// pen. The page records no verdict.
class InkboardTestWidget : public Widget {
    Q_OBJECT
public:
    static constexpr int kBoardWidth = 480;
    static constexpr int kBoardHeight = 255;

    explicit InkboardTestWidget(QWidget* parent = nullptr);
    // Gives the pad back the callback it had before the page's, when the
    // page's is still the one installed.
    ~InkboardTestWidget() override;

    // Builds the page; the wizard calls it once, right after construction.
    bool InitializeWindow() override;

    // 0 pen up and was up, 1 put down (press), 2 lifted or outside the layer
    // (release), 3 down and was down (move). Remembers the sample (one for
    // the process); outside the layer only its pen-down flag is cleared.
    static int ClassifyPenSample(const pen_info& sample, const QPoint& point, const QWidget* layer);

    QCheckBox* GetConnectBox() const { return connect_box_; }
    QPushButton* GetClearButton() const { return clear_button_; }
    PaintArea* GetPaintArea() const { return paint_area_; }

signals:
    void SigHandwriteDeviceState(InkboardStateNotify state);

public slots:
    void OnInkboardButton(bool connect);
    void OnClearButton();
    void OnHandwriteDeviceState(InkboardStateNotify state);

private:
    class HandwriteCallbackImpl;
    friend class HandwriteCallbackImpl;

    // One sample on the user-interface thread: moves the cursor, posts a
    // press or a release to the drawing layer.
    void HandlePenPoint(const pen_info& sample);
    void UpdateConnectButton(bool connected);
    // Makes this page's callback the pad's, keeping the one it replaces.
    void InstallCallback();

    QCheckBox* connect_box_ = nullptr;
    PaintArea* paint_area_ = nullptr;
    QVBoxLayout* main_layout_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    Inkboard* inkboard_;
    // Shared by the pages and never destroyed: the pad may still be calling
    // it from its own thread when a page goes.
    HandwriteCallbackImpl* callback_;
    bool initialized_ = false;
};

}  // namespace velqo
