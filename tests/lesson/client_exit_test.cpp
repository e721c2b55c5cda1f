// The client's end as a process: logged in as the teacher, an upload under
// way, the backend gone silent (its process stopped: connections are still
// accepted, nothing is answered), the user closes the main window. The
// client ends within 5 s, with none of the threads its own code started
// still running at its exit (the preloaded driver reports them) and no
// program of its folder left running.
#include "tests/lesson/lesson_room.h"

#include "tests/support/test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace velqo::test {
namespace {

// Resumes the server however the test ends, so that it can be stopped.
class Silenced {
public:
    explicit Silenced(qint64 pid) : pid_(pid) { ::kill(static_cast<pid_t>(pid_), SIGSTOP); }
    ~Silenced() { ::kill(static_cast<pid_t>(pid_), SIGCONT); }
    Silenced(const Silenced&) = delete;
    Silenced& operator=(const Silenced&) = delete;

private:
    qint64 pid_;
};

// A PDF that takes the loopback a while to swallow.
QString MakeCourseware(const QString& folder)
{
    const QString path = folder + QStringLiteral("/lesson.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("%PDF-1.4\n");
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 16; ++i)
        file.write(block);
    file.write("\n%%EOF\n");
    return path;
}

TEST(ClientExit, ClosedDuringAnUploadToASilentBackendItEndsWithinFiveSecondsWithItsThreadsStopped)
{
    const QString root = TestEnvironment::MakeFolder(QStringLiteral("client-exit"));
    LessonRoom room(root);
    QString error;
    ASSERT_TRUE(room.StartServices(&error)) << error.toStdString();
    LessonClient& teacher = room.Teacher();
    ASSERT_TRUE(room.LogIn(teacher, 0, &error)) << error.toStdString();
    const QString courseware = MakeCourseware(root);
    ASSERT_FALSE(courseware.isEmpty());

    // The home page ready: its upload button enabled for the teacher.
    const auto page_shows = [&teacher](const QString& selector, const QString& text) {
        return teacher.WaitForPageText(QStringLiteral("velqo::HomePageWebWidget"), selector, text);
    };
    ASSERT_TRUE(page_shows(QStringLiteral("#hello"), QStringLiteral("你好")))
        << teacher.Output().right(3000).toStdString();

    Silenced silent(room.Server().Pid());
    ASSERT_TRUE(teacher.Command(QStringLiteral("choose-file ") + courseware));
    ASSERT_TRUE(teacher.Command(QStringLiteral("page-click #upload")))
        << teacher.Output().right(3000).toStdString();
    ASSERT_TRUE(teacher.WaitForOutput(QStringLiteral("driver: modal QFileDialog"), 20000));
    // The upload is under way once the page shows its progress.
    ASSERT_TRUE(page_shows(QStringLiteral("#status"), QStringLiteral("正在上传")))
        << teacher.Output().right(3000).toStdString();

    const int from = teacher.Output().size();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(teacher.Command(QStringLiteral("invoke ") + LessonRoom::kMainWindow +
                                QStringLiteral(" OnCloseWidget")));
    const int exit_code = teacher.WaitForExit(20000);
    const qint64 took = clock.elapsed();
    const QString output = teacher.Output().mid(from);
    EXPECT_EQ(exit_code, 0) << output.toStdString();
    EXPECT_LT(took, 5000) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("确定要退出吗？"))) << output.toStdString();
    // Nothing started from the client's program folder runs on.
    QStringList left;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QString program =
            QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
        if (program.startsWith(teacher.Folder() + QLatin1Char('/')))
            left << pid + QLatin1Char(' ') + program;
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
    const QRegularExpression report(QStringLiteral("driver: threads of ours alive at exit: (\\d+)(.*)"));
    const QRegularExpressionMatch match = report.match(output);
    ASSERT_TRUE(match.hasMatch()) << "the client did not reach its exit\n" << output.toStdString();
    EXPECT_EQ(match.captured(1), QStringLiteral("0")) << match.captured(2).toStdString() << "\n"
                                                      << teacher.Output().toStdString();
}

}  // namespace
}  // namespace velqo::test
