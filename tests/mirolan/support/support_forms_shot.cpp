// support_forms_shot <folder>: pictures of the feedback forms, the rating
// form with a choice made, and both pages of the remote device window
// filled, for looking at. Runs beside a link to the skins; sends nothing.
#include "libuiparts/custom_color_placeholder_text_edit.h"
#include "libuiparts/image_tool_button.h"
#include "mirolan/support/feedback_widget.h"
#include "mirolan/support/remote_device_adjust_widget.h"
#include "mirolan/support/remote_device_main_widget.h"
#include "mirolan/support/remote_device_widget.h"
#include "mirolan/support/student_feedback_widget.h"
#include "mirolan/support/teacher_feedback_widget.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPixmap>

#include <cstdio>

namespace {

using velqo::test::Settle;

// Shows the window, lets events run for 150 ms so that it is laid out and painted, then saves a
// picture of it. A failed save is printed and returned as false; the folder is not created, so a
// missing one ends that way. The window is hidden again and can be shot a second time.
bool Shoot(QWidget& window, const QDir& folder, const QString& name)
{
    window.show();
    Settle(150);
    const QString path = folder.filePath(name + ".png");
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "cannot write", qPrintable(path));
    window.hide();
    return saved;
}

// The current playout device and camera are the second in their lists (p2 and c2), so the picture
// shows whether curdevid is followed or just the first entry taken.
const char kDeviceInfo[] = R"({"userid": "30002",
 "playout": {"devlist": [{"devname": "内置扬声器", "devid": "p1"}, {"devname": "USB 耳机", "devid": "p2"}],
             "curdevid": "p2", "mute": false},
 "microphone": {"devlist": [{"devname": "内置麦克风", "devid": "m1"}], "curdevid": "m1", "mute": false},
 "camera": {"devlist": [{"devname": "前置摄像头", "devid": "c1"}, {"devname": "USB 摄像头", "devid": "c2"}],
            "curdevid": "c2", "mute": false}})";

const char kMachineInfo[] = R"({"ipaddr": "192.168.1.20", "netsrv": "电信", "os": "Debian GNU/Linux 12",
 "cpu": "AMD Ryzen 5 5600", "mem": "16 GB", "mainboard": "B550M", "client_version": "2.0.1.0"})";

}  // namespace

// Exits with 2 if the folder argument is missing, 1 if at least one picture could not be saved,
// and 0 otherwise.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: support_forms_shot <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Gathered with &=, which evaluates its right side even when ok is already false, so one
    // failed picture does not stop the rest.
    bool ok = true;

    velqo::FeedbackWidget feedback(nullptr, 140);
    feedback.GetTextEdit()->setPlainText(QStringLiteral("上课时老师的声音偶尔断断续续，希望能改进。"));
    ok &= Shoot(feedback, folder, "feedback_teacher");
    velqo::StudentAdviseFeedbackWidget advise;
    ok &= Shoot(advise, folder, "feedback_student");
    velqo::TeacherFeedbackWidget comment(QStringLiteral("course"), QString());
    ok &= Shoot(comment, folder, "teacher_comment");

    velqo::StudentFeedbackWidget rating(QStringLiteral("course"), QStringLiteral("王老师"));
    ok &= Shoot(rating, folder, "rating_start");
    const QString tags[] = {QStringLiteral("讲解清楚"), QStringLiteral("互动积极"),
                            QStringLiteral("准备充分")};
    // Indexes 0 to 3 are pressed, which makes four stars.
    for (int i = 0; i < velqo::StudentFeedbackWidget::kStars; ++i)
        rating.Star(i)->SetMousePress(i <= 3);
    // Every box is shown, but only the first three get a text, as tags has three entries; without
    // the check on i the loop could read past its end.
    for (int i = 0; i < velqo::StudentFeedbackWidget::kBoxes; ++i) {
        rating.TagBox(i)->show();
        if (i < 3)
            rating.SetTagText(i, tags[i]);
    }
    rating.TagBox(1)->setChecked(true);
    rating.GetCommentEdit()->setPlainText(QStringLiteral("老师很有耐心"));
    ok &= Shoot(rating, folder, "rating_chosen");

    velqo::RemoteDeviceMainWidget remote;
    remote.InitializeWindow();
    // The same id as userid in kDeviceInfo.
    remote.SetUserId(QStringLiteral("30002"));
    remote.SetComputerInfo(QString::fromUtf8(kMachineInfo));
    remote.SetDeviceInfo(QString::fromUtf8(kDeviceInfo));
    // Both volumes belong to the second page and are set before the first picture, so they also
    // have to survive the page change.
    remote.Pages()->AdjustPage()->SetPlayoutVolume(60);
    remote.Pages()->AdjustPage()->SetMicrophoneVolume(45);
    ok &= Shoot(remote, folder, "remote_device_info");
    remote.Pages()->OnTurnPage(1);
    ok &= Shoot(remote, folder, "remote_device_adjust");
    return ok ? 0 : 1;
}
