#include "mirolan/devicetest/playout_test_widget.h"

#include "mirolan/devicetest/device_config.h"
#include "mirolan/devicetest/device_list_text.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSlider>
#include <QVBoxLayout>

namespace velqo {

PlayoutTestWidget::PlayoutTestWidget(QWidget* parent)
    : QWidget(parent), volume_slider_(new QSlider(Qt::Horizontal))
{
    volume_slider_->setRange(0, 255);
    volume_slider_->setFixedSize(136, 15);
    auto* column = new QVBoxLayout(this);
    column->addWidget(volume_slider_, 0, Qt::AlignHCenter | Qt::AlignTop);
    setStyleSheet(QStringLiteral("background-color:white;"));
    connect(volume_slider_, &QSlider::valueChanged, this, &PlayoutTestWidget::OnVoiceChanged);
    PrepareTest();
}

PlayoutTestWidget::~PlayoutTestWidget()
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->PlayoutTest(nullptr);
}

QString PlayoutTestWidget::GetGuideWavPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/audio/guide.wav");
}

void PlayoutTestWidget::LoadDevices()
{
    devices_.clear();
    if (AvCallEngine* engine = GetDeviceTestEngine()) {
        engine->GetPlayoutDeviceInfo(devices_);
        EmitPlayoutList();
    }
}

void PlayoutTestWidget::PrepareTest()
{
    LoadDevices();
    int volume = 0;
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->GetPlayoutVolume(&volume);
    volume_slider_->setValue(volume);
    StopTest();
}

void PlayoutTestWidget::StartPlay()
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->PlayoutTest(GetGuideWavPath().toUtf8().constData());
}

void PlayoutTestWidget::StopTest()
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->PlayoutTest(nullptr);
}

void PlayoutTestWidget::EmitPlayoutList()
{
    const QString list = DeviceListText(devices_);
    qDebug().noquote() << "play-out device:" << list;
    emit SigPlayoutList(list);
    if (devices_.empty()) {
        test_ok_ = false;
        emit SigTestResult(false, QStringLiteral("未检测到可用设备"));
    }
}

bool PlayoutTestWidget::SelectPlayoutDevice(const QString& id)
{
    const std::wstring wide = id.toStdWString();
    if (devices_.count(wide) == 0)
        return false;
    current_device_ = id.toStdString();
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->SetPlayoutDevice(wide);
    DeviceConfig().SetPlayoutName(current_device_);
    return true;
}

bool PlayoutTestWidget::SetPlayoutVolume(int percent)
{
    if (volume_slider_->maximum() < 1)
        return false;
    volume_slider_->setValue(int(float(percent) / 100 * float(volume_slider_->maximum())));
    return true;
}

void PlayoutTestWidget::OnVoiceChanged(int vaule)
{
    if (AvCallEngine* engine = GetDeviceTestEngine())
        engine->SetPlayoutVolume(vaule);
}

// The student colours belong to the page's own controls, which come with the
// speaker page.
void PlayoutTestWidget::SetStudentStyle() {}

}  // namespace velqo
