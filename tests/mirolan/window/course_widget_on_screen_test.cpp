// The lesson's courseware list as a user meets it, on the suite's X
// display with a window manager (openbox) and without one: the page's rows
// are on the screen over the pop-up's card, and "打开" takes a click that
// the X server makes.
#include "mirolan/window/course_web_widget.h"
#include "mirolan/window/course_widget.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/session/user_manager.h"

#include "libpagehost/qcef_web_view.h"
#include "tools/devserver/seed_data.h"

#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/wait_until.h"
#include "tests/support/window_manager.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVariantList>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

namespace velqo {
namespace {

// The "打开" of the seeded courseware's row in the page's own coordinates;
// empty until the list has arrived.
QRect SeededOpenButton(CourseWebWidget* page)
{
    // Stays an empty rectangle when the row is missing or the page gives no answer in time, so a
    // caller can poll until isEmpty() turns false.
    QRect found;
    bool answered = false;
    // runJavaScript does not return the script's value. It arrives later in the callback, through
    // the event loop, which is why the function waits on the flag before it reads the result.
    page->view()->browserWidget()->page()->runJavaScript(
        QStringLiteral("(function () { var row = Array.from(document.querySelectorAll('tr.courseware'))"
                       ".find(function (r) { return r.cells[0].textContent === '示例课件.pdf'; });"
                       " var b = row && row.querySelector('button.open'); if (!b) return null;"
                       " var r = b.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()"),
        [&](const QVariant& value) {
            // When the row or its button is missing the script returns null, which becomes an
            // empty list here; the size check then leaves the rectangle empty.
            const QVariantList box = value.toList();
            if (box.size() == 4)
                found = QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
            answered = true;
        });
    test::WaitUntil([&] { return answered; }, 5000);
    return found;
}

// Share of the area's screen pixels in the page's button colour (#5e85c8).
double ButtonColourShare(const QRect& area)
{
    // Window 0 means the whole screen, so the picture holds what is really in front at that place,
    // including anything that covers the page. Rendering the widget itself would not show that.
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // Also keeps the division at the end away from a zero pixel count.
    if (shown.isNull() || shown.width() * shown.height() == 0)
        return 0;
    // A pixel counts when its three channel distances add up to less than 24. For example (0x60,
    // 0x88, 0xcc) is 2 + 3 + 4 = 9 away and counts, while white is 161 + 122 + 55 = 338 away and
    // does not. The comparison adds 1 or 0.
    int near = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c(shown.pixel(x, y));
            near += std::abs(c.red() - 0x5e) + std::abs(c.green() - 0x85) + std::abs(c.blue() - 0xc8) < 24;
        }
    }
    return double(near) / (shown.width() * shown.height());
}

// Signs in the first seeded account before a test runs, so the pop-up has a signed-in user whose
// list can be loaded.
class CoursewareListOnScreen : public test::WindowTest {
protected:
    void SetUp() override
    {
        test::WindowTest::SetUp();
        const SeedAccount& teacher = SeedData::AccountOf(0);
        // The spy has to be there before the request: the count is read straight after ReqLogin,
        // with no wait between, so the answer must come within the call.
        QSignalSpy login(BackendServer::GetInstance(), &BackendServer::SigReqLoginRet);
        BackendServer::GetInstance()->ReqLogin(teacher.account, teacher.password, false);
        ASSERT_EQ(login.count(), 1);
        ASSERT_FALSE(UserManager::GetInstance()->GetToken().empty());
    }
};

TEST_F(CoursewareListOnScreen, TheRowsShowAndOpenTakesARealClickWithAndWithoutAWindowManager)
{
    // What a round creates is destroyed in reverse order at its end: the pop-up before the lesson
    // window that is its parent, and both before the window manager.
    for (const bool managed : {true, false}) {
        SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
        std::unique_ptr<test::WindowManager> manager;
        if (managed) {
            manager = std::make_unique<test::WindowManager>();
            ASSERT_TRUE(manager->Running()) << "openbox did not start: " << manager->Output().toStdString();
        }
        // As in a lesson: the list over a full-screen window, whose tool
        // bar is its parent.
        QWidget lesson;
        lesson.showFullScreen();
        // The result is kept first and asserted after the screen has been saved, so a failed round
        // leaves a picture too.
        const bool exposed = QTest::qWaitForWindowExposed(&lesson);
        test::KeepScreen(managed ? "lesson_openbox" : "lesson_bare");
        ASSERT_TRUE(exposed);
        CourseWidget popup(&lesson);
        popup.move(lesson.mapToGlobal(QPoint(500, 80)));
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        CourseWebWidget* page = popup.GetCourseWebWidget();
        // Filled again by each poll below, so after the wait it holds the position from the last
        // answer.
        QRect button;
        ASSERT_TRUE(test::WaitUntil(
            [&] {
                button = SeededOpenButton(page);
                return !button.isEmpty();
            },
            30000))
            << "the list never arrived";
        // Stacking is asked of the window manager, so the round without one skips this and relies
        // on the colour check on the screen.
        if (manager) {
            EXPECT_TRUE(test::WaitUntil([&] { return manager->Above(page->winId(), popup.winId()); }, 5000))
                << "the page went below its card";
        }
        // The script measured from the page's corner, while the screen grab and the click need
        // global positions.
        const QRect on_screen(page->mapToGlobal(button.topLeft()), button.size());
        // The label's own pixels differ from the button colour, so a share above half is enough.
        EXPECT_TRUE(test::WaitUntil([&] { return ButtonColourShare(on_screen) > 0.5; }, 10000))
            << "no \"打开\" on the screen at " << on_screen.x() << "," << on_screen.y();

        test::KeepScreen(managed ? "courseware_list_openbox" : "courseware_list_bare");

        // Made before the click so that the signal cannot be missed.
        QSignalSpy chosen(&popup, &CourseWidget::sigCourseId);
        ASSERT_TRUE(test::ClickOnScreen(on_screen.center())) << "the display has no XTEST";
        // The click passes through the X server and comes back as an event, so the signal has to
        // be waited for.
        ASSERT_TRUE(test::WaitUntil([&] { return chosen.count() == 1; }, 10000))
            << "the click went elsewhere";
        EXPECT_EQ(chosen.first().first().toString().toStdString(), SeedData::kCourseware);
        popup.hide();
    }
}

}  // namespace
}  // namespace velqo
