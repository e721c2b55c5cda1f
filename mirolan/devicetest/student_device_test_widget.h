#pragma once

#include "mirolan/devicetest/device_test_widget_ex.h"

namespace velqo {

// The device-test wizard in the student look: rose highlights, a brown
// frame, its own close button and the student network and computer pages.
class StudentDeviceTestWidget : public DeviceTestWidgetEx {
    Q_OBJECT
public:
    // Complete when it returns; deletes itself when closed.
    explicit StudentDeviceTestWidget(QWidget* parent = nullptr);

    // Builds window and pages once; a later call changes nothing.
    bool InitializeWindow() override;

protected:
    QString GetRadioButtonStyleSheet(const QString& image) override;
    void CreateTestWidgets() override;
};

}  // namespace velqo
