#include "mirolan/devicetest/microphone_test_widget.h"

#include "mirolan/devicetest/device_config.h"
#include "mirolan/devicetest/device_list_text.h"

#include <QSlider>
#include <QVBoxLayout>

namespace velqo {

MicrophoneTestWidget::MicrophoneTestWidget(QWidget* parent)
    : QWidget(parent), volume_slider_(new QSlider(Qt::Horizontal))
{
    volume_slider_->setRange(0, 255);
    volume_slider_->setFixedSize(136, 15);
    auto* column = new QVBoxLayout(this);
    column->addWidget(volume_slider_, 0, Qt::AlignHCenter | Qt::AlignTop);
    setStyleSheet(QStringLiteral("background-color:white;"));
    connect(volume_slider_, &QSlider::valueChanged, this, &MicrophoneTestWidget::OnAudioVolumeChanged);
    LoadDevices(true);
}

// Whether a running test goes on across the reload is the microphone page's
// own rule; this only refreshes the list.
void MicrophoneTestWidget::LoadDevices(bool /*keepTestState*/)
{
    devices_.clear();
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->GetAudioDeviceInfo(devices_);
}

void MicrophoneTestWidget::EmitMicphoneList()
{
    emit SigMicphoneList(DeviceListText(devices_));
    if (devices_.empty()) {
        test_ok_ = false;
        emit SigTestResult(false, QStringLiteral("未检测到可用设备"));
    }
}

void MicrophoneTestWidget::EnableTest(bool enable)
{
    if (enable == testing_)
        return;
    testing_ = enable;
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->AudioTest(enable);
}

bool MicrophoneTestWidget::SelectMicphone(const QString& id)
{
    const std::wstring wide = id.toStdWString();
    if (devices_.count(wide) == 0)
        return false;
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->SetAudioDevice(wide);
    DeviceConfig().SetInputName(id.toStdString());
    return true;
}

bool MicrophoneTestWidget::SetMicphoneVolume(uint percent)
{
    if (percent > 100 || volume_slider_->maximum() < 1)
        return false;
    volume_slider_->setValue(int(float(percent) / 100 * float(volume_slider_->maximum())));
    return true;
}

void MicrophoneTestWidget::OnAudioVolumeChanged(int value)
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->SetAudioVolume(value);
}

// The student colours belong to the page's own controls, which come with the
// microphone page.
void MicrophoneTestWidget::SetStudentStyle() {}

}  // namespace velqo
