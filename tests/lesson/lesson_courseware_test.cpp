// A courseware the teacher uploads from the home page, shown in the lesson:
// devserver makes its page pictures, the teacher opens it from the lesson's
// courseware list, and both clients download its pages and show them on
// their boards. MIROLAN_LESSON_SHOTS=<folder> keeps the pictures.
#include "tests/lesson/lesson_room.h"

#include "tools/devserver/page_artwork.h"

#include "tests/support/test_environment.h"

#include <QDir>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

constexpr int kPages = 3;

// Share of the board's pixels in a page's background colour: a page shown
// fills the board with it.
double PageShare(const QImage& board, const QColor& page)
{
    const QImage image = board.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return 0;
    qint64 near = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c(image.pixel(x, y));
            near += std::abs(c.red() - page.red()) + std::abs(c.green() - page.green()) +
                        std::abs(c.blue() - page.blue()) <
                    6;
        }
    }
    return double(near) / ((image.width() / 2.0) * (image.height() / 2.0));
}

class LessonCourseware : public ::testing::Test {
protected:
    // Whether the client's board comes to show the page of that colour.
    bool BoardShows(LessonClient& client, const QColor& page, const QString& name)
    {
        for (int attempt = 0; attempt < 150; ++attempt) {
            if (PageShare(GrabInto(client, QStringLiteral("velqo::PaintWidget"), shots_, name), page) > 0.5)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // Both classroom windows, as <name>_teacher.png and <name>_student.png.
    void KeepClassrooms(const QString& name)
    {
        for (LessonClient* client : {&room_.Teacher(), &room_.Student()})
            EXPECT_FALSE(GrabInto(*client, QLatin1String(LessonRoom::kClassroom), shots_,
                                  name + QLatin1Char('_') + client->Name())
                             .isNull());
    }

    void TearDown() override
    {
        KeepClientLogs(shots_, {&room_.Teacher(), &room_.Student()}, QStringLiteral("-courseware"));
    }

    QString shots_ = LessonShotFolder();
    LessonRoom room_{TestEnvironment::MakeFolder(QStringLiteral("lesson-courseware"))};
};

TEST_F(LessonCourseware, AnUploadedPdfOfThreePagesIsShownOnBothBoards)
{
    // The teacher's PDF: three pages, each of a colour of its own.
    const QString folder = TestEnvironment::MakeFolder(QStringLiteral("upload"));
    QStringList pages;
    QList<QColor> colours;
    for (int number = 1; number <= kPages; ++number) {
        pages << folder + QStringLiteral("/page%1.png").arg(number);
        ASSERT_TRUE(PageArtwork::DrawPage(number, kPages, pages.back()));
        colours << QImage(pages.back()).pixelColor(8, PageArtwork::kHeight - 8);
    }
    const QString pdf = folder + QStringLiteral("/函数图像.pdf");
    ASSERT_TRUE(PageArtwork::WritePdf(pages, pdf));

    QString error;
    ASSERT_TRUE(room_.StartServices(&error)) << error.toStdString();
    LessonClient& teacher = room_.Teacher();
    LessonClient& student = room_.Student();
    ASSERT_TRUE(room_.LogIn(teacher, 0, &error)) << error.toStdString();
    const QString home = QStringLiteral("velqo::HomePageWebWidget");
    ASSERT_TRUE(teacher.WaitForPageText(home, QStringLiteral("#hello"), QStringLiteral("你好")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("choose-file ") + pdf));
    ASSERT_TRUE(teacher.Command(QStringLiteral("page-click #upload")));
    ASSERT_TRUE(teacher.WaitForPageText(home, QStringLiteral("#status"), QStringLiteral("上传成功"), 60000))
        << teacher.Output().right(3000).toStdString();
    ASSERT_TRUE(teacher.WaitForPageText(home, QStringLiteral("#coursewares"), QStringLiteral("3 页")))
        << "the home page lists it with its pages";
    ASSERT_TRUE(room_.LogIn(student, 1, &error)) << error.toStdString();
    ASSERT_TRUE(room_.EnterBoth(&error)) << error.toStdString();

    // The newest courseware is the list's first row; "打开" clicked.
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::ToolBarWidget OnShowCourseware")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("wait-visible velqo::CourseWebWidget")));
    ASSERT_TRUE(teacher.WaitForPageText(QStringLiteral("velqo::CourseWebWidget"),
                                        QStringLiteral("tr.courseware"), QStringLiteral("函数图像.pdf")));
    ASSERT_TRUE(teacher.Command(QStringLiteral("web-click velqo::CourseWebWidget tr.courseware button.open")))
        << teacher.LastDetail().toStdString();
    ASSERT_TRUE(teacher.Command(QStringLiteral("wait-visible velqo::CoursewareThumbnailWithMenu")))
        << teacher.Output().right(3000).toStdString();
    EXPECT_TRUE(BoardShows(teacher, colours[0], QStringLiteral("uploaded-page1-teacher")))
        << "the teacher's board shows the first page";
    EXPECT_TRUE(BoardShows(student, colours[0], QStringLiteral("uploaded-page1-student")))
        << "the student's board shows the first page";
    // The thumbnail column lists every page, as the page bar does.
    ASSERT_TRUE(
        teacher.Command(QStringLiteral("count velqo::CoursewareThumbnailWithMenu velqo::ThumbnailItem")));
    EXPECT_EQ(teacher.LastDetail(), QString::number(kPages));
    ASSERT_TRUE(teacher.Command(QStringLiteral("checkables velqo::PaginationBarWidget")));
    EXPECT_EQ(teacher.LastDetail(), QStringLiteral("1*,2,3"));
    KeepClassrooms(QStringLiteral("uploaded_courseware"));

    // The last page, chosen on the page bar: both boards follow.
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke velqo::ClassroomWidget OnShowImage %1").arg(kPages)));
    EXPECT_TRUE(BoardShows(teacher, colours[kPages - 1], QStringLiteral("uploaded-page3-teacher")));
    EXPECT_TRUE(BoardShows(student, colours[kPages - 1], QStringLiteral("uploaded-page3-student")));
    KeepClassrooms(QStringLiteral("uploaded_courseware_page3"));
}

}  // namespace
}  // namespace velqo::test
