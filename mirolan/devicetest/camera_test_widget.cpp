#include "mirolan/devicetest/camera_test_widget.h"

#include "mirolan/devicetest/device_config.h"
#include "mirolan/devicetest/device_list_text.h"

#include <QVBoxLayout>

namespace velqo {

CameraTestWidget::CameraTestWidget(QWidget* parent) : QWidget(parent), preview_(new QWidget)
{
    preview_->setFixedSize(240, 180);
    auto* column = new QVBoxLayout(this);
    column->addWidget(preview_, 0, Qt::AlignHCenter | Qt::AlignTop);
    setStyleSheet(QStringLiteral("background-color:white;"));
    LoadDevices();
}

CameraTestWidget::~CameraTestWidget()
{
    EnableTest(false);
}

void CameraTestWidget::LoadDevices()
{
    devices_.clear();
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->GetCameraDeviceInfo(devices_);
}

void CameraTestWidget::EmitCameraList()
{
    emit SigCameraList(DeviceListText(devices_));
    if (devices_.empty()) {
        test_ok_ = false;
        emit SigTestResult(false, QStringLiteral("未检测到可用设备"));
    }
}

void CameraTestWidget::EnableTest(bool enable)
{
    if (enable == testing_)
        return;
    testing_ = enable;
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->CameraTest(enable ? reinterpret_cast<WindowHandle>(preview_->winId()) : nullptr);
}

bool CameraTestWidget::SelectCamera(const QString& id)
{
    const std::wstring wide = id.toStdWString();
    if (devices_.count(wide) == 0)
        return false;
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->SetCameraDevice(wide);
    DeviceConfig().SetCaptureName(id.toStdString());
    return true;
}

// The student colours belong to the page's own controls, which come with the
// camera page.
void CameraTestWidget::SetStudentStyle() {}

}  // namespace velqo
