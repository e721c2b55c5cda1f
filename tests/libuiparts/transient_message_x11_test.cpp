// Runs on a real X display: a notice over a window lets the user's clicks
// through to what lies under it, as the X server routes them.
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"
#include "tests/support/window_manager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace velqo {
namespace {

// A board stand-in that counts the presses it gets and where.
class PressedBoard : public QWidget {
public:
    int presses = 0;
    QPoint last;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        last = event->globalPos();
    }
};

struct BoardOnScreen {
    PressedBoard board;
    BoardOnScreen()
    {
        board.setWindowFlags(Qt::FramelessWindowHint);
        board.setGeometry(QApplication::primaryScreen()->geometry());
        board.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&board));
    }
};

// The shared toast ("主讲离开教室" when the speaker's presence goes for a
// moment) sits in the middle of the screen for seconds: a stroke begun
// there while it shows reaches the board.
TEST(TransientMessage, AToastLetsAPressThroughToTheBoardUnderIt)
{
    BoardOnScreen under;
    transientInformation(nullptr, QStringLiteral("主讲离开教室"), QString(), 5);
    TransientMessage* toast = creatTransientMessage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast));
    const QPoint middle = toast->geometry().center();
    ASSERT_TRUE(test::ClickOnScreen(middle)) << "no XTEST here";
    EXPECT_TRUE(QTest::qWaitFor([&] { return under.board.presses == 1; }, 2000));
    EXPECT_EQ(under.board.last, middle);
    EXPECT_FALSE(toast->isActiveWindow()) << "a notice takes no focus";
    HideSharedToast();
}

// The same for a notice inside the window (the loading picture, the
// reconnecting notice) over the board.
TEST(TransientMessage, ANoticeInsideTheWindowLetsAPressThrough)
{
    BoardOnScreen under;
    auto* notice = new TransientMessage(&under.board, QStringLiteral("提示"),
                                        QStringLiteral("网络已断开，正在重新连接…"));
    notice->move(100, 100);
    notice->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, 2000));
    QTest::qWait(100);
    const QPoint middle = notice->mapToGlobal(notice->rect().center());
    ASSERT_TRUE(test::ClickOnScreen(middle)) << "no XTEST here";
    EXPECT_TRUE(QTest::qWaitFor([&] { return under.board.presses == 1; }, 2000));
    EXPECT_EQ(under.board.last, middle);
}

// The lesson window: frameless over the screen's work area, taking the top
// and the focus again whenever it is activated (a click, a courseware
// opened).
struct ClassroomOnScreen {
    PressedBoard window;
    ClassroomOnScreen()
    {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setGeometry(QApplication::primaryScreen()->availableGeometry());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        TakeTheTop();
    }
    void TakeTheTop()
    {
        window.raise();
        window.activateWindow();
        QTest::qWait(200);
    }
};

// What the X server shows, not what Qt believes: the toast is mapped and
// stacked above the lesson window's top-level window (its frame under a
// window manager).
bool ToastShownOver(TransientMessage* toast, const QWidget& window)
{
    return test::IsViewable(toast->winId()) && test::ShownAbove(toast->winId(), window.winId());
}

// Notices in a lesson ("课件和白板只能同时打开3个", "上麦请求已发送!"): each one
// shows above the lesson window for its time, the next one too, and a
// press where it shows still reaches the board; under openbox and without
// a window manager.
TEST(TransientMessage, EveryToastShowsAboveTheLessonWindowForItsTime)
{
    for (const bool managed : {true, false}) {
        SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
        std::unique_ptr<test::WindowManager> manager;
        if (managed) {
            manager = std::make_unique<test::WindowManager>();
            ASSERT_TRUE(manager->Running()) << "openbox did not start: " << manager->Output().toStdString();
        }
        ClassroomOnScreen lesson;
        TransientMessage* toast = creatTransientMessage();

        transientInformation(nullptr, QStringLiteral("课件和白板只能同时打开3个"), QString(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ToastShownOver(toast, lesson.window); }, 3000))
            << "the first toast is not shown above the lesson window";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !test::IsViewable(toast->winId()); }, 3000))
            << "the first toast stays past its time";
        EXPECT_FALSE(toast->isVisible());

        lesson.TakeTheTop();
        transientInformation(nullptr, QStringLiteral("上麦请求已发送!"), QString(), 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ToastShownOver(toast, lesson.window); }, 3000))
            << "the next toast is not shown above the lesson window";

        // A notice while one shows replaces its text and shows above the
        // window that took the top meanwhile.
        lesson.TakeTheTop();
        transientInformation(nullptr, QStringLiteral("对方拒绝了您的上麦请求!"), QString(), 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ToastShownOver(toast, lesson.window); }, 3000))
            << "a toast shown again stays under the lesson window";

        const QPoint middle = toast->geometry().center();
        ASSERT_TRUE(test::ClickOnScreen(middle)) << "no XTEST here";
        EXPECT_TRUE(QTest::qWaitFor([&] { return lesson.window.presses == 1; }, 2000))
            << "the press stopped at the toast";
        HideSharedToast();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !test::IsViewable(toast->winId()); }, 2000));
    }
}

}  // namespace
}  // namespace velqo
