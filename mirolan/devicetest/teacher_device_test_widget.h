#pragma once

#include "mirolan/devicetest/device_test_widget_ex.h"

namespace velqo {

// The device-test wizard in the teacher look (blue).
class TeacherDeviceTestWidget : public DeviceTestWidgetEx {
    Q_OBJECT
public:
    // Complete when it returns: window, pages and wiring; deletes itself
    // when closed.
    explicit TeacherDeviceTestWidget(QWidget* parent = nullptr);

    // The window, the pages and delete-on-close; the constructor has done
    // all of it already, so a call changes nothing.
    bool InitializeWindow() override;

protected:
    void CreateTestWidgets() override;
};

}  // namespace velqo
