// The lesson's courseware page: its one request of its own, the home page's
// requests with their answers, its upload report, and the pop-up around it.
#include "mirolan/window/course_web_widget.h"
#include "mirolan/window/course_widget.h"

#include "mirolan/classroom/widgets/shadow_frame.h"
#include "mirolan/classroom/widgets/tool_bar_widget.h"
#include "mirolan/session/login_user_record.h"
#include "mirolan/session/user_manager.h"

#include "libcomms/url_configurator.h"

#include "tests/mirolan/window/home_page_support.h"
#include "tests/mirolan/window/window_test_support.h"

#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::RecordingCoursePage;

// Sets the token in both places that hold it, the user manager's information and the login record.
// Both outlive a single test, so the fixture empties them again with an empty token.
void SetToken(const std::string& token)
{
    LoginResponse reply;
    reply.data.token = token;
    UserManager::GetInstance()->SetUserInfo(reply);
    GetLoginUserRecord()->token = token;
}

class CoursePage : public test::WindowTest {
protected:
    void TearDown() override
    {
        SetToken("");
        test::WindowTest::TearDown();
    }
};

TEST_F(CoursePage, AnswersOfItsRequests)
{
    SetToken("tok");
    // The parameters are appended directly to the configured address, as the page's answer to
    // request 100 must have them, with the token set above.
    const QString home =
        QString::fromStdString(UrlConfigurator::GetInstance()->GetUrl(UrlConfigurator::client_homepage_xp)) +
        "token=tok&isFirst=false&device=pc";
    struct Case {
        const char* request;
        QString answer;
        QStringList signals_raised;
    };
    // clang-format off
    const Case cases[] = {
        // The home page's non-empty answers pass as they are.
        {R"({"requesttype":100,"jscallback":"cb"})", home, {}},
        {R"({"requesttype":99})", "course_widget", {}},
        {R"({"requesttype":7})", "course_widget", {}},
        {R"({"requesttype":10,"data":{"msgbox":true}})", "course_widget", {"Signout(true)"}},
        {R"({"requesttype":35,"data":{"id":"w"}})", "course_widget", {"SigPreloadCourseware(w)"}},
        {R"({"requesttype":8,"data":{"courseid":"c1","operatortype":"open"}})", "", {}},
        {"not json", "", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case gets a fresh page, so signals of an earlier request cannot be counted for a
        // later one.
        RecordingCoursePage page;
        QStringList* raised = test::RecordSignals(&page);
        QSignalSpy chosen(&page, &CourseWebWidget::sigCourseId);
        EXPECT_EQ(page.Invoke(QString::fromUtf8(c.request)), c.answer) << c.request;
        EXPECT_EQ(*raised, c.signals_raised) << c.request;
        // Only the request that carries a course id may raise sigCourseId. It is answered with an
        // empty text, unlike the handled requests that get the widget's name.
        const bool is_choice = QByteArray(c.request).contains("courseid");
        ASSERT_EQ(chosen.count(), is_choice ? 1 : 0) << c.request;
        if (is_choice) {
            EXPECT_EQ(chosen.first().first().toString(), "c1");
        }
    }
    // User info answers its JSON text, which is not empty either.
    RecordingCoursePage page;
    // PageCall is borrowed for its Json() parser: the answer takes the place of a call's
    // arguments.
    const QJsonObject info = test::PageCall{"", page.Invoke(R"({"requesttype":5,"jscallback":"cb"})")}.Json();
    EXPECT_EQ(info.value("token").toString(), "tok");
}

TEST_F(CoursePage, UploadAnswersAfterTheDialog)
{
    // The file dialog is answered with no file. The page still records one upload, with a null
    // name, and gives its answer once the dialog is done.
    test::UploadAnswers answers(QString(), QMessageBox::Yes);
    RecordingCoursePage page;
    EXPECT_EQ(page.Invoke(R"({"requesttype":12})"), "course_widget");
    EXPECT_EQ(answers.Dialogs(), 1);
    EXPECT_EQ(page.uploads, QStringList{QString()});
}

TEST_F(CoursePage, UploadPercentGoesToItsOwnFunction)
{
    RecordingCoursePage page;
    // 1 of 3 gives 33, as the percentage is cut to a whole number, and the folder is dropped from
    // the name. A total of 0 gives 0 instead of a division by zero.
    page.OnUploadProgress("/a/b/讲义.pptx", 1, 3);
    page.OnUploadProgress("/a/b/讲义.pptx", 9, 0);
    // Through the home page's slot, as the facade's connection calls it.
    page.HomePageWebWidget::OnUploadProgress("c.pdf", 3, 3);
    page.HomePageWebWidget::OnUploadCoursewareState(1, "c.pdf");
    ASSERT_EQ(page.calls.size(), 4u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(page.calls[k].function, "classUploadPercent");
    EXPECT_EQ(page.calls[0].Json(),
              QJsonObject({{"percent", 33}, {"fileName", QStringLiteral("讲义.pptx")}}));
    EXPECT_EQ(page.calls[1].Json(), QJsonObject({{"percent", 0}, {"fileName", QStringLiteral("讲义.pptx")}}));
    EXPECT_EQ(page.calls[2].Json(), QJsonObject({{"percent", 100}, {"fileName", "c.pdf"}}));
    // Only the progress is redirected; the final state keeps the home page's uploadCallback.
    EXPECT_EQ(page.calls[3].function, "uploadCallback");
    EXPECT_EQ(page.calls[3].Json(), QJsonObject({{"state", 1}}));
}

TEST_F(CoursePage, PopUpCarriesThePage)
{
    SetToken("t-7");
    QWidget owner;
    owner.setGeometry(100, 100, 800, 700);
    owner.show();
    CourseWidget popup(&owner);
    CourseWebWidget* page = popup.GetCourseWebWidget();
    ASSERT_NE(page, nullptr);
    // The view names its page once the navigation is under way.
    ASSERT_TRUE(test::WaitUntil([page] { return !page->url().isEmpty(); }, 30000));
    const QString configured =
        QString::fromStdString((*UrlConfigurator::GetInstance())[UrlConfigurator::client_courseware_page]);
    // Compared with the home page's address, this one also carries upload=true.
    EXPECT_EQ(CourseWidget::PageAddress(), configured + "token=t-7&isFirst=false&device=pc&upload=true");
    EXPECT_EQ(page->url(), CourseWidget::PageAddress());
    // The page is a window of its own and not embedded in the pop-up, which therefore has to
    // place, show and hide it itself.
    EXPECT_TRUE(page->isWindow());
    EXPECT_TRUE(page->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(page->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(page->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(page->size(), QSize(412, 560));
    EXPECT_FALSE(page->isVisible());
    // The pop-up leaves a border for its shadow. With the page 6 pixels in from the left and top,
    // 434 - 412 - 6 leaves 16 on the right, and at the minimum height 574 - 560 - 6 leaves 8
    // below.
    EXPECT_EQ(popup.width(), 434);
    EXPECT_EQ(popup.minimumHeight(), 574);
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(popup.GetShadowFrame()->GetImagePath().endsWith(
        "/skins/default/ClassRoom/classroom_v2/courseware_widget_background.png"));

    popup.move(200, 150);
    popup.show();
    EXPECT_TRUE(page->isVisible());
    // mapToGlobal gives the real place of the pop-up's inner corner: were it at (200, 150), the
    // page would stand at (206, 156).
    EXPECT_EQ(page->pos(), popup.mapToGlobal(QPoint(0, 0)) + QPoint(6, 6));
    popup.hide();
    EXPECT_FALSE(page->isVisible());

    // The page's choice leaves through the pop-up.
    QSignalSpy chosen(&popup, &CourseWidget::sigCourseId);
    // No operatortype is given here, so the course id alone is enough for a choice.
    page->Invoke(R"({"requesttype":8,"data":{"courseid":"c1"}})");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toString(), "c1");
}

TEST_F(CoursePage, LessonToolBarOpensThePopUp)
{
    // The factory must be installed before the tool bar is made, so that GetCoursewareList can
    // return a CourseWidget.
    InstallCoursewareListFactory();
    QWidget lesson;
    auto* bar = new ToolBarWidget(&lesson);
    auto* popup = qobject_cast<CourseWidget*>(bar->GetCoursewareList());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parentWidget(), &lesson);
    CourseWebWidget* page = popup->GetCourseWebWidget();
    ASSERT_TRUE(test::WaitUntil([page] { return !page->url().isEmpty(); }, 30000));
    QSignalSpy opened(bar, &ToolBarWidget::sigCourseId);
    // The choice passes through two relays, from the page to the pop-up and from there to the tool
    // bar.
    page->Invoke(R"({"requesttype":8,"data":{"courseid":"cw-3"}})");
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toString(), "cw-3");
    // The factory is static and would otherwise serve tool bars in later tests too.
    ToolBarWidget::SetCoursewareListFactory(nullptr);
}

}  // namespace
}  // namespace velqo
