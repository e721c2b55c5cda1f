// The presenter's two courseware look-ups that need no lesson: whether a
// page image is on disk, and which open courseware an image address names.
#include "libbedrock/directory_manager.h"
#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/session/user_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velqo {
namespace {

// The user's courseware id with one page per image name; the addresses
// carry folders of their own, as the server's do.
void SetUsersCourseware(const std::string& id, const std::vector<std::string>& names)
{
    Courseware courseware;
    courseware.coursewareUuid = id;
    for (const std::string& name : names) {
        courseware.coursewareImages.emplace_back(
            id + "-" + name, id, "http://h/files/courseware/" + id + "/" + name, 800, 600, "", name);
    }
    CoursewareListResponse list;
    list.data = {courseware};
    UserManager::GetInstance()->SetCoursewareList(list);
}

void TouchFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("png");
}

TEST(ClassroomPresenterLookupsTest, APageIsCachedWhereItsImageIsStored)
{
    SetUsersCourseware("cw-cached", {"1.png", "2.png", "../3.png", "4.png"});
    const QString folder = DirectoryManagerImpl().GetCoursewareDirPath() + "/cw-cached";
    TouchFile(folder + "/1.png");
    // Page 4's image lies where only its address's folders would put it,
    // under the application data folder: that is no stored page.
    TouchFile(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
              "/http:/h/files/courseware/cw-cached/4.png");
    QDir().mkpath(folder + "/2.png");

    struct Case {
        std::string id;
        int page;
        bool cached;
    };
    const Case cases[] = {
        {"cw-cached", 0, true},  {"cw-cached", 1, false},  // a folder of that name is no image
        {"cw-cached", 2, false},                           // a name that leaves the folder
        {"cw-cached", 3, false}, {"cw-cached", 4, false}, {"cw-cached", -1, false}, {"cw-unknown", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassroomPresenter::IsCourseImageCached(c.id, c.page), c.cached) << c.id << " " << c.page;
}

TEST(ClassroomPresenterLookupsTest, TheSixthPartOfAnAddressNamesTheCourseware)
{
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    boards->Reset();
    std::vector<CoursewareImage> pages;
    pages.emplace_back("i0", "cw-seg", "http://h/files/courseware/seg-a/0.png", 500, 400, "", "0.png");
    CoursewareDataManager entry;
    entry.SetImageList(pages);
    boards->AddCourseware("cw-seg", entry);

    struct Case {
        QString url;
        QString id;
    };
    const Case cases[] = {
        {"http://other/x/y/seg-a/7.png", "cw-seg"},
        {"http://h//x/seg-a", "cw-seg"},  // empty parts count
        {"http://h/files/courseware/seg-b/0.png", ""},
        {"http://h/seg-a", ""},
        {"seg-a", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassroomPresenter::GetCoursewareIdByUrl(c.url), c.id) << c.url.toStdString();
    boards->Reset();
}

}  // namespace
}  // namespace velqo
