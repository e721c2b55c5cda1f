// classroom_window_shot <folder>: pictures of the teacher's and the
// student's lesson windows with a title, the remaining time, two
// participants and a stroke on the board, for looking at. Runs beside a
// link to the skins, on a display as large as a real screen.
#include "mirolan/board/paint_area.h"
#include "mirolan/classroom/lesson/student_classroom_widget.h"
#include "mirolan/classroom/lesson/teacher_classroom_widget.h"
#include "mirolan/session/user_manager.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

namespace {

using velqo::test::Settle;

void Fill(velqo::ClassroomWidget* window)
{
    window->InitializeWindow();
    window->SetTitle(QStringLiteral("一对一数学课"));
    window->SetRemainTimeText(QStringLiteral("40:00"));
    window->AddUser(QStringLiteral("王老师"), QStringLiteral("老师"), 1001);
    window->AddUser(QStringLiteral("小明"), QStringLiteral("学生"), 1002);
    window->SetSpeaker(QStringLiteral("王老师"), QStringLiteral("老师"), 1001);
    window->SetUserOnlineState(1001, 1);
    window->SetUserOnlineState(1002, 1);
    window->show();
    Settle(300);
    velqo::PaintArea* board = window->GetPaintArea();
    board->MousePressEvent(QPoint(80, 80));
    for (int i = 1; i <= 20; ++i)
        board->MouseMoveEvent(QPoint(80 + i * 15, 80 + (i % 5) * 12));
    board->MouseReleaseEvent(QPoint(380, 100));
}

bool Shoot(velqo::ClassroomWidget* window, const QDir& folder, const QString& name)
{
    Settle(1500);
    const QString path = folder.filePath(name + ".png");
    const bool saved = window->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "cannot write", qPrintable(path));
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: classroom_window_shot <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    velqo::UserManager::GetInstance()->SetRole(0);
    {
        velqo::TeacherClassroomWidget teacher;
        Fill(&teacher);
        ok &= Shoot(&teacher, folder, QStringLiteral("teacher_classroom"));
    }
    velqo::UserManager::GetInstance()->SetRole(1);
    {
        velqo::StudentClassroomWidget student;
        Fill(&student);
        ok &= Shoot(&student, folder, QStringLiteral("student_classroom"));
    }
    return ok ? 0 : 1;
}
