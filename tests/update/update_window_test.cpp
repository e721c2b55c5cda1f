// The updater's window: its pages, progress text and the two looks.
#include "libuiparts/image_push_button.h"
#include "tests/update/update_fixture.h"
#include "update/update_model.h"
#include "update/update_presenter.h"
#include "update/update_windows.h"
#include "update/updater_settings.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace velqo::test {
namespace {

// A window with a presenter and model of its own, as the presenter builds it.
template <typename Window>
struct HostedWindow {
    // The window already exists when this body runs, so its constructor cannot count on the
    // program folder, presenter or model set here. InitializeWindow comes last because by then all
    // three are in place.
    explicit HostedWindow(Window* made) : window(made)
    {
        GetUpdaterSettings().program_dir = QStringLiteral(MIROLAN_PROGRAM_DIR);
        window->SetPresenter(&presenter);
        presenter.SetView(window);
        // The host keeps no pointer of its own to the model; tests reach it through
        // presenter.Model().
        presenter.SetModel(new UpdateModel());
        window->InitializeWindow();
    }
    // The settings are shared by the whole process, so they go back to their defaults here and the
    // next test does not inherit this program folder. With two hosts alive, the first one
    // destroyed resets them for both.
    ~HostedWindow() { GetUpdaterSettings() = UpdaterSettings(); }

    // The window is given this member's address, so the host must stay where it is while the
    // window is in use.
    UpdatePresenter presenter;
    Window* window = nullptr;
};

struct WindowUnderTest : HostedWindow<UpdateMainWindowEx> {
    // The two looks are sibling classes, and a conditional expression needs one common type.
    // Casting the first pointer to the base lets the second convert to it as well.
    explicit WindowUnderTest(bool student)
        : HostedWindow(student ? static_cast<UpdateMainWindowEx*>(new StudentUpdateWindow())
                               : new TeacherUpdateWindow())
    {
    }
};

// Searches the whole tree below root and returns the first label whose text matches exactly, line
// breaks included, or null. Hidden labels match too, so callers ask isVisible() separately.
QLabel* LabelWithText(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

TEST(UpdateWindowTest, ProgressCountsFilesInWholePercent)
{
    WindowUnderTest under(false);
    struct Case {
        ulong progress, total;
        int bar;
        const char* text;
    };
    // Percentages are cut, not rounded: 2 of 3 is 66.67 and shows as 66. Only the full count adds
    // the request to wait, and a total of 0 must give 0% instead of dividing by zero.
    const Case cases[] = {
        {1, 3, 33, "正在下载文件..., 已完成 33%"},
        {2, 3, 66, "正在下载文件..., 已完成 66%"},
        {3, 3, 100, "正在下载文件..., 已完成 100%, 请稍等!"},
        {0, 0, 0, "正在下载文件..., 已完成 0%"},
    };
    for (const Case& c : cases) {
        under.window->SetDownloadProgress(c.progress, c.total);
        EXPECT_EQ(under.window->ProgressBar()->value(), c.bar);
        EXPECT_EQ(under.window->StatusLabel()->text(), QString::fromUtf8(c.text));
    }
}

TEST(UpdateWindowTest, PagesAndWhatEachShows)
{
    WindowUnderTest under(false);
    UpdateMainWindowEx* window = under.window;
    EXPECT_EQ(window->windowTitle(), "Mirolan升级");
    // The shadow lies on both sides of the 560 by 380 body, so its width and height count twice; a
    // shadow of 10 would give 580 by 400.
    EXPECT_EQ(window->size(), QSize(560 + 2 * window->shadowWidth(), 380 + 2 * window->shadowHeight()));
    EXPECT_EQ(window->CurrentPage(), UpdateMainWindowEx::kNewVersionPage);

    VersionUpdateInfo info;
    info.state = 0;
    info.detail = UpdatePresenter::FormatReleaseNotes("1.更快|2.更稳");
    // The notes reach the page through the model, so they are set before the page is shown. Each
    // "|" in the raw text has become a line break, which the exact label search below depends on.
    under.presenter.Model()->SetVersionInfo(info);
    window->ShowNewVersionPage();
    QLabel* notes = LabelWithText(window, "1.更快\n2.更稳");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->size(), QSize(340, 200));
    EXPECT_TRUE(notes->wordWrap());
    EXPECT_TRUE(notes->alignment() & Qt::AlignTop);

    // A child widget reports itself visible only once its window is shown, so this precedes the
    // visibility checks; the size and alignment checks above do not need it.
    window->show();
    window->ShowUpToDatePage();
    EXPECT_EQ(window->CurrentPage(), UpdateMainWindowEx::kUpToDatePage);
    EXPECT_TRUE(LabelWithText(window, "已经是最新版本")->isVisible());
    EXPECT_FALSE(window->ExitButton()->isVisible()) << "the up-to-date page has no exit button";
    window->ShowSucceededPage();
    EXPECT_TRUE(LabelWithText(window, "更新成功")->isVisible());
    EXPECT_TRUE(window->ExitButton()->isVisible());
    window->ShowFailedPage();
    EXPECT_TRUE(LabelWithText(window, "更新失败")->isVisible());
    EXPECT_TRUE(window->ReUpdateButton()->isVisible());
    // The succeeded page has just shown the exit button, so this also proves that changing pages
    // hides it again.
    EXPECT_FALSE(window->ExitButton()->isVisible());
}

TEST(UpdateWindowTest, TeacherAndStudentLooks)
{
    WindowUnderTest teacher(false);
    WindowUnderTest student(true);
    // The student folder lies inside the teacher's, and both hold the same file names, so a look
    // changes its pictures by changing the folder alone.
    const QString skins = QStringLiteral(MIROLAN_PROGRAM_DIR) + "/skins/default/update";
    EXPECT_EQ(teacher.window->GetSkinsDirPath(), skins);
    EXPECT_EQ(student.window->GetSkinsDirPath(), skins + "/stu");
    EXPECT_TRUE(teacher.window->ProgressBar()->styleSheet().contains("rgb(169, 170, 236)"));
    EXPECT_TRUE(student.window->ProgressBar()->styleSheet().contains("rgb(245, 166, 148)"));
    // Every picture the window asks for is installed.
    for (const QString& folder : {skins, skins + "/stu"}) {
        for (const char* name : {"background.png", "logo.png", "minimize_normal.png", "close_pressed.png",
                                 "tch_v2/new_hover.png", "tch_v2/re-update_normal.png",
                                 "tch_v2/exit_exec_pressed.png", "succeeded.png", "failed.png"})
            EXPECT_TRUE(QFile::exists(folder + '/' + name)) << (folder + '/' + name).toStdString();
    }
}

// What the one-page window shows: which buttons, whether the progress,
// the title text, and a picture in place of the notes.
struct OnePageView {
    // The tables below fill this struct by position, so the order of the fields matters: update,
    // exit, retry, progress, title, picture.
    bool update, exit, retry, progress;
    QString title;
    bool picture;

    // Reads the state from the live widgets, so the window must be shown first or every visibility
    // flag is false. Progress counts only when the status text and the bar are both visible, and a
    // picture means the notes label holds a non-null pixmap.
    static OnePageView Of(UpdateMainWindow* window)
    {
        return {window->UpdateButton()->isVisible(),
                window->ExitButton()->isVisible(),
                window->ReUpdateButton()->isVisible(),
                window->StatusLabel()->isVisible() && window->ProgressBar()->isVisible(),
                window->TitleLabel()->text(),
                !window->NotesLabel()->pixmap(Qt::ReturnByValue).isNull()};
    }
    bool operator==(const OnePageView& other) const
    {
        return update == other.update && exit == other.exit && retry == other.retry &&
               progress == other.progress && title == other.title && picture == other.picture;
    }
};

// Lets a failed EXPECT_EQ print the fields by name, as in "update 1 exit 1 retry 0 progress 0",
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const OnePageView& view)
{
    return out << "update " << view.update << " exit " << view.exit << " retry " << view.retry << " progress "
               << view.progress << " title \"" << view.title.toStdString() << "\" picture " << view.picture;
}

TEST(UpdateWindowTest, TheStandAloneWindowShowsEachStateOnOnePage)
{
    HostedWindow<UpdateMainWindow> under(new UpdateMainWindow());
    UpdateMainWindow* window = under.window;
    window->show();
    EXPECT_EQ(window->size(), QSize(560 + 2 * window->shadowWidth(), 380 + 2 * window->shadowHeight()));
    EXPECT_EQ(window->findChild<QStackedWidget*>(), nullptr);
    // The parentheses around the braced value keep the macro from splitting it into several
    // arguments at its commas.
    EXPECT_EQ(OnePageView::Of(window), (OnePageView{true, true, false, false, "升级说明", false}))
        << "at first, as a new version";

    VersionUpdateInfo info;
    info.state = 1;
    info.detail = UpdatePresenter::FormatReleaseNotes("1.更快|2.更稳");
    under.presenter.Model()->SetVersionInfo(info);
    struct Case {
        const char* state;
        std::function<void()> enter;
        OnePageView shown;
    };
    // The rows run in order on one window, so each starts from what the previous one left. "New
    // version" after "up to date", for example, must bring back the update button and remove the
    // picture.
    const Case cases[] = {
        {"up to date",
         [&] { window->ShowUpToDatePage(); },
         {false, true, false, false, "已经是最新版本", true}},
        {"new version", [&] { window->ShowNewVersionPage(); }, {true, true, false, false, "升级说明", false}},
        {"succeeded", [&] { window->ShowSucceededPage(); }, {false, true, false, false, "更新成功", true}},
        {"failed",
         [&] { window->ShowFailedPage(); },
         {false, false, true, false, "错误码: 1\n请退出后重新更新", true}},
        // Nothing to fetch (the model holds no newer version): the buttons
        // come back.
        {"update refused",
         [&] {
             // The failed row before this one left the update button hidden. Showing the page
             // again gives the click a normal starting state, to which the window must return.
             window->ShowNewVersionPage();
             window->UpdateButton()->click();
         },
         {true, true, false, false, "升级说明", false}},
        {"network failed",
         [&] { under.presenter.OnNetworkConnectionFailed(); },
         {false, false, true, false, "网络连接失败", true}},
    };
    // With MIROLAN_UPDATE_SHOTS set to a folder, each state is saved there.
    const QString shots = qEnvironmentVariable("MIROLAN_UPDATE_SHOTS");
    for (const Case& c : cases) {
        c.enter();
        EXPECT_EQ(OnePageView::Of(window), c.shown) << c.state;
        if (!shots.isEmpty()) {
            // Lays the shown elements out, as the event loop would.
            window->layout()->activate();
            QDir().mkpath(shots);
            // Spaces in the state name become hyphens, so "up to date" is saved as
            // one-page-up-to-date.png.
            window->grab().save(
                QStringLiteral("%1/one-page-%2.png").arg(shots, QString(c.state).replace(' ', '-')));
        }
    }
    // The last row left a picture in the notes label, so this checks that the text returns in its
    // place. OnePageView does not hold the notes text, hence the separate check.
    window->ShowNewVersionPage();
    EXPECT_EQ(window->NotesLabel()->text(), "1.更快\n2.更稳");
    EXPECT_TRUE(window->NotesLabel()->alignment() & Qt::AlignTop);
}

// With MIROLAN_UPDATE_SHOTS set to a folder, each page of both looks is
// saved there as a picture to look at.
TEST(UpdateWindowTest, PagesRenderTheirPictures)
{
    const QString shots = qEnvironmentVariable("MIROLAN_UPDATE_SHOTS");
    for (bool student : {false, true}) {
        // Each look gets a window of its own, which its five pages then share.
        WindowUnderTest under(student);
        UpdateMainWindowEx* window = under.window;
        VersionUpdateInfo info;
        info.state = 0;
        info.detail = UpdatePresenter::FormatReleaseNotes(
            "1.课堂画板更流畅|2.修复了设备检测偶尔失败的问题  3.新的升级窗口");
        under.presenter.Model()->SetVersionInfo(info);
        window->show();
        const QString look = student ? "student" : "teacher";
        for (int page = 0; page < 5; ++page) {
            switch (page) {
                case 0:
                    window->ShowNewVersionPage();
                    break;
                case 1:
                    window->ShowNewVersionPage();
                    // Brings the progress page forward by its index in the stack, so it can be
                    // drawn without starting an update; 1 of 3 then fills the bar to 33%.
                    window->findChild<QStackedWidget*>()->setCurrentIndex(1);
                    window->SetDownloadProgress(1, 3);
                    break;
                case 2:
                    window->ShowUpToDatePage();
                    break;
                case 3:
                    window->ShowSucceededPage();
                    break;
                case 4:
                    window->ShowFailedPage();
                    break;
            }
            const QImage image = window->grab().toImage();
            // The body carries the background picture, not the empty window.
            const QColor body = image.pixelColor(image.width() / 2, 20);
            // The sampled pixel is halfway across and 20 pixels down. It must be fully opaque,
            // since an unpainted spot in a see-through window would have a lower alpha, and the
            // next check rules out plain black.
            EXPECT_EQ(body.alpha(), 255) << look.toStdString() << " page " << page;
            EXPECT_NE(body, QColor(Qt::black));
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                // The page number ends the name, so the files run from teacher-0.png to
                // student-4.png.
                image.save(QStringLiteral("%1/%2-%3.png").arg(shots, look).arg(page));
            }
        }
    }
}

}  // namespace
}  // namespace velqo::test
