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

}  // namespace
}  // namespace velqo
