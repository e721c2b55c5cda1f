// multi_member_window_shot <folder>: pictures of the multi-member window for
// looking at: the teacher logged in at a devserver of its own, the seeded
// courseware opened by a member's board state and turned to its second
// page, a stroke on it ("multi_member_pages.png"), then the pen pad
// connected ("multi_member_pen_pad.png"). Runs beside a link to
// the skins (its "mirolan.cfg" there points at that devserver), under an X
// display as large as a real screen.
#include "mirolan/backend/backend_server.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/legacy/classroom_to_multi_widget.h"
#include "mirolan/legacy/multi_board_codec.h"
#include "mirolan/session/user_manager.h"
#include "tests/support/dev_server_process.h"
#include "tools/devserver/seed_data.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QPixmap>

#include <cstdio>

namespace {

void Settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Shoot(velqo::ClassroomToMultiWidget* window, const QString& path)
{
    Settle(1500);
    const bool saved = window->grab().save(path);
    std::printf("%s %s (page %d of %d)\n", saved ? "wrote" : "cannot write", qPrintable(path),
                window->CurrentPage() + 1, window->PageCount());
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: multi_member_window_shot <folder>\n");
        return 2;
    }
    velqo::test::DevServerProcess server;
    if (!server.Start() ||
        !server.WriteClientConfig(QCoreApplication::applicationDirPath() + QStringLiteral("/mirolan.cfg"))) {
        std::fprintf(stderr, "no devserver: %s\n", qPrintable(server.Log()));
        return 1;
    }
    const velqo::SeedAccount& teacher = velqo::SeedData::AccountOf(0);
    velqo::UserManager::GetInstance()->SetRole(0);
    velqo::BackendServer::GetInstance()->ReqLogin(teacher.account, teacher.password, false);

    velqo::ClassRoomModuleInfo info;
    info.signallingChannelId_ = "sig-shot";
    velqo::rtcbridge::RtcBridgeSettings settings;
    settings.app_id.clear();
    settings.broker_port = 1;
    velqo::ClassroomToMultiWidget window(info, nullptr, settings);
    window.show();
    Settle(300);
    const QJsonObject state{{"boardId", "board0"},
                            {"boardWidth", QString::number(window.BoardWidth())},
                            {"boardHeight", QString::number(window.BoardHeight())},
                            {"openDocFlag", true},
                            {"coursewareId", velqo::SeedData::kCourseware},
                            {"pageNum", "0"},
                            {"drawData", ""}};
    window.ParseClassRoomInfo(velqo::JsonToCompactText(state).toStdString());
    window.OnBtnPageDown();
    velqo::PaintArea* board = window.ShownBoard();
    board->MousePressEvent(QPoint(120, 160));
    for (int i = 1; i <= 20; ++i)
        board->MouseMoveEvent(QPoint(120 + i * 15, 160 + (i % 5) * 12));
    board->MouseReleaseEvent(QPoint(420, 180));
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool saved = Shoot(&window, folder.filePath(QStringLiteral("multi_member_pages.png")));
    velqo::InkboardStateNotify connected;
    connected.state = 3;
    window.OnBoardFunctionLimit(connected);
    saved &= Shoot(&window, folder.filePath(QStringLiteral("multi_member_pen_pad.png")));
    window.LeaveClassroom();
    return saved ? 0 : 1;
}
