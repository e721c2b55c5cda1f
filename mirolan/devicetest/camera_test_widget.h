#pragma once

#include "mirolan/devicetest/device_test_engine.h"

#include <QString>
#include <QWidget>

namespace velqo {

// Page 3 of the device-test wizard: the camera test. This holds what the
// wizard relies on (the device list, selection, starting and stopping the
// engine's preview, the verdict); the page's own controls come with the
// camera page itself.
class CameraTestWidget : public QWidget {
    Q_OBJECT
public:
    explicit CameraTestWidget(QWidget* parent = nullptr);
    ~CameraTestWidget() override;

    void LoadDevices();
    void EmitCameraList();
    void EnableTest(bool enable);
    bool SelectCamera(const QString& id);
    void SetStudentStyle();
    bool IsTestOk() const { return test_ok_; }
    bool IsTesting() const { return testing_; }

    QWidget* GetPreview() const { return preview_; }

signals:
    void SigReCheck();
    void SigNextCheck();
    void SigWarn(bool show);
    void SigTestResult(bool test_ok, QString info);
    void SigCameraList(QString msg);

private:
    // The engine renders the chosen camera into this native window.
    QWidget* preview_;
    DeviceNames devices_;
    bool test_ok_ = false;
    bool testing_ = false;
};

}  // namespace velqo
