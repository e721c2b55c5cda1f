#pragma once

#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace velqo {

// What the microphone and camera pages build alike: their answer buttons and
// the trouble page with its four hints, "重新检测" and "下一项".

extern const char kDeviceButtonStyle[];
extern const char kStudentDeviceButtonStyle[];

// A 12 px button in the teacher look.
QPushButton* MakeDeviceButton(const QString& text, QWidget* parent);
// stretch, the two buttons 20 px apart, stretch.
QHBoxLayout* MakeButtonRow(QPushButton* first, QPushButton* second);

struct DeviceTroublePage {
    QFrame* frame = nullptr;
    QLabel* warn_icon = nullptr;
    QLabel* title = nullptr;
    QLabel* hints[4] = {};
    QPushButton* recheck = nullptr;
    QPushButton* next = nullptr;
};

// The trouble page of a device ("摄像头", "麦克风"): its title and the first
// hint name the device, the other hints are shared. A help icon, when given,
// follows the second hint. The warning icon is 44 x 44, or as big as its
// picture when fit_icon is set.
DeviceTroublePage BuildDeviceTroublePage(const QString& skins_dir, const QString& title,
                                         const QString& device, QLabel* help_icon, bool fit_icon,
                                         QWidget* parent);
// The first hint's text for the device.
QString FirstTroubleHint(const QString& device);

}  // namespace velqo
