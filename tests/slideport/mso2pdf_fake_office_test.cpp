// The office run itself, with scripted stand-ins for soffice on PATH.
#include "tests/slideport/office_test_support.h"

#include "tests/support/wait_until.h"

#include "slideport/mso2pdf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

#include <utility>

#include <signal.h>

namespace velqo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

// Writes a small PDF where a real run would, and keeps its arguments.
const char* const kProducingOffice = R"(for a in "$@"; do printf '%s\n' "$a"; done > "$(dirname "$0")/args"
out=""; src=""
while [ $# -gt 0 ]; do
  case "$1" in --outdir) out="$2"; shift ;; *) src="$1" ;; esac
  shift
done
name=$(basename "$src")
printf '%%PDF-1.4 from the stand-in\n' > "$out/${name%.*}.pdf")";

bool ProcessGone(const QString& pid)
{
    // The state letter follows the command name, which the kernel puts in parentheses, hence the
    // search for ") Z ". An empty read means the process has no entry left.
    const QByteArray stat = ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // A zombie has ended too; only its parent has not collected it yet.
    return stat.isEmpty() || stat.contains(") Z ");
}

class FakeOfficeTest : public OfficeTest {};

TEST_F(FakeOfficeTest, RunsWithAPrivateProfileAndAnAbsoluteSource)
{
    // The script writes its arguments, one per line, to a file beside itself; the test reads them
    // back from there after the run.
    InstallFakeOffice(QString::fromUtf8(kProducingOffice));
    const QString folder = Folder(QStringLiteral("课 件"));
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("/-第一课 1.docx"), "doc"));
    const QString pdf = folder + QStringLiteral("/结果 1.pdf");
    const QString cwd = QDir::currentPath();
    // The source below is given relative to this folder, so it can only be found while this is the
    // current directory.
    ASSERT_TRUE(QDir::setCurrent(folder));
    // Relative, with a leading "-": it must never reach soffice like that.
    const int result = Word2Pdf(L"-第一课 1.docx", pdf.toStdWString());
    // Restored before the first ASSERT, which would return early and leave later tests in this
    // folder.
    QDir::setCurrent(cwd);

    ASSERT_EQ(0, result);
    EXPECT_EQ("%PDF-1.4 from the stand-in\n", ReadFile(pdf));
    // Split by line and not by space, so a path with spaces stays one argument.
    const QStringList args = QString::fromUtf8(ReadFile(FakeOfficeFolder() + "/args"))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(8, args.size()) << args.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ("--headless", args[0]);
    EXPECT_EQ("--norestore", args[1]);
    EXPECT_THAT(args[2].toStdString(), StartsWith("-env:UserInstallation=file://"));
    // The profile must not lie under the home directory, where the user's own LibreOffice keeps
    // its profile.
    EXPECT_FALSE(args[2].contains(QDir::homePath()));
    EXPECT_EQ("--convert-to", args[3]);
    EXPECT_EQ("pdf", args[4]);
    EXPECT_EQ("--outdir", args[5]);
    // The office writes to a folder other than the target's, so the PDF only reaches its requested
    // path and name in a later step.
    EXPECT_NE(folder, args[6]);
    // An absolute path begins with "/", so the file name's leading "-" cannot be taken for an
    // option.
    EXPECT_EQ(folder + QStringLiteral("/-第一课 1.docx"), args[7]);
}

TEST_F(FakeOfficeTest, TimeOutKillsTheOfficeAndWhatItStarted)
{
    const QString pidFile = Folder(QStringLiteral("pids")) + QStringLiteral("/child");
    // The script starts a child, notes its process id and then waits for it. Neither would end for
    // 60 seconds, so the run can only finish through the time-out.
    InstallFakeOffice(QStringLiteral("sleep 60 &\necho $! > '%1'\nwait").arg(pidFile));
    SetTimeoutMs(500);
    const QString pdf = Folder(QStringLiteral("out")) + QStringLiteral("/slides.pdf");
    ASSERT_TRUE(WriteFile(pdf, "stale"));

    MsoLogCapture log;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(5, Ppt2Pdf(SampleDocument(QStringLiteral("slides.pptx")).toStdWString(), pdf.toStdWString()));
    // Far above the 500 ms limit to allow for slow machines, yet far below the child's 60 seconds,
    // so a run that waited for the child would fail.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    const QString child = QString::fromUtf8(ReadFile(pidFile)).trimmed();
    ASSERT_FALSE(child.isEmpty());
    // Polls for at most 5 seconds. Even after a run of nearly 10 seconds that is well short of 60,
    // so the child cannot have ended by itself.
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(child); }, 5000)) << "child " << child.toStdString();
    ASSERT_EQ(1u, log.Lines().size());
    EXPECT_THAT(log.Lines()[0], StartsWith("==============>"));
}

// The launcher may end and leave the office it started behind, holding the
// profile; every run ends the whole group before it returns.
TEST_F(FakeOfficeTest, EveryRunEndsWhatTheOfficeStarted)
{
    const QString pidFile = Folder(QStringLiteral("pids")) + QStringLiteral("/child");
    // Without a final "wait", the script goes on to its own ending and leaves the child running
    // behind it.
    const QString leaveChild = QStringLiteral("sleep 60 &\necho $! > '%1'\n").arg(pidFile);
    const struct {
        const char* what;
        QString script;
        int result;
    } cases[] = {
        {"converted", leaveChild + QString::fromUtf8(kProducingOffice), 0},
        {"failed", leaveChild + QStringLiteral("exit 3"), 5},
        {"crashed", leaveChild + QStringLiteral("kill -SEGV $$"), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's process id, so a script that never ran cannot pass by
        // pointing at a child that is already gone.
        QFile::remove(pidFile);
        InstallFakeOffice(c.script);
        const QString pdf = Folder(QStringLiteral("out")) + QStringLiteral("/lesson.pdf");
        EXPECT_EQ(c.result,
                  Word2Pdf(SampleDocument(QStringLiteral("lesson.docx")).toStdWString(), pdf.toStdWString()));
        const QString child = QString::fromUtf8(ReadFile(pidFile)).trimmed();
        ASSERT_FALSE(child.isEmpty());
        // Checked once, without polling: the child has to be gone by the time the converter
        // returns.
        EXPECT_TRUE(ProcessGone(child)) << "child " << child.toStdString() << " still runs";
    }
}

TEST_F(FakeOfficeTest, FailedRunsGiveFiveAndLeaveNoOldPdf)
{
    struct Case {
        const char* what;
        QString script;
        // The status line expected in Word's log. Result 5 is the same for every case, so this is
        // what tells them apart: the script's exit code 3, or a negative value for a missing PDF
        // or a crash.
        std::string status;
    };
    const Case cases[] = {
        {"non-zero exit", QStringLiteral("exit 3"), "3"},
        {"no PDF written", QStringLiteral("echo 'convert done'"), "-5"},
        {"crashed", QStringLiteral("kill -SEGV $$"), "-4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallFakeOffice(c.script);
        const QString pdf = Folder(QStringLiteral("out")) + QStringLiteral("/lesson.pdf");
        // If this old file stayed, the run that writes no PDF could pass for a success.
        ASSERT_TRUE(WriteFile(pdf, "%PDF-1.4 from an earlier run"));
        MsoLogCapture log;
        EXPECT_EQ(5,
                  Word2Pdf(SampleDocument(QStringLiteral("lesson.docx")).toStdWString(), pdf.toStdWString()));
        EXPECT_FALSE(QFileInfo::exists(pdf));
        const auto lines = log.Lines();
        // The lines checked are the step mark, the status, the result code and the error, in that
        // order; here the error comes after the code.
        ASSERT_EQ(6u, lines.size());
        EXPECT_EQ("--------------------->before 5", lines[2]);
        EXPECT_EQ(c.status, lines[3]);
        EXPECT_EQ("--------------------->5", lines[4]);
        EXPECT_THAT(lines[5], StartsWith("==============>"));
    }
}

// LibreOffice ends with 0 and no PDF when it cannot load the source; that is
// an unopenable source, not a failed export.
TEST_F(FakeOfficeTest, SourceTheOfficeCannotLoadGivesFour)
{
    // The script exits with 0 and writes no PDF, just like the "no PDF written" case that gives 5.
    // Only the message on stderr sets the two apart.
    InstallFakeOffice(QStringLiteral("echo 'Error: source file could not be loaded' >&2"));
    const QString pdf = Folder(QStringLiteral("out")) + QStringLiteral("/lesson.pdf");
    for (auto convert : {Word2Pdf, Excel2Pdf, Ppt2Pdf}) {
        MsoLogCapture log;
        EXPECT_EQ(4,
                  convert(SampleDocument(QStringLiteral("lesson.docx")).toStdWString(), pdf.toStdWString()));
        EXPECT_FALSE(QFileInfo::exists(pdf));
        // Only Word narrates its steps. Here the error line comes before the final code, the
        // reverse of a run that gives 5.
        if (convert == Word2Pdf) {
            const auto lines = log.Lines();
            ASSERT_EQ(6u, lines.size());
            EXPECT_EQ("--------------------->before 5", lines[2]);
            EXPECT_THAT(lines[4], StartsWith("==============>"));
            EXPECT_EQ("--------------------->4", lines[5]);
        }
    }
}

// Asked to write the PDF over its own source, the converter must refuse
// rather than remove the document as a stale PDF.
TEST_F(FakeOfficeTest, OutputPathThatIsTheSourceKeepsTheSource)
{
    // This office would succeed if it were started, so each 5 below has to come from the
    // converter's own check of the paths.
    InstallFakeOffice(QString::fromUtf8(kProducingOffice));
    const QString folder = Folder(QStringLiteral("same"));
    const QString source = folder + QStringLiteral("/lesson.docx");
    ASSERT_TRUE(WriteFile(source, "the only copy"));
    // A link inside the folder to the folder itself, which gives the document a second path with a
    // different directory part.
    ASSERT_TRUE(QFile::link(folder, folder + QStringLiteral("/again")));
    ASSERT_TRUE(QFile::link(source, folder + QStringLiteral("/shortcut.docx")));
    // Only the first and last pairs have equal text. The others reach the document through "./", a
    // linked directory or a linked source, so comparing strings would miss them.
    const std::pair<QString, QString> cases[] = {
        {source, source},
        {source, folder + QStringLiteral("/./lesson.docx")},
        {source, folder + QStringLiteral("/again/lesson.docx")},
        {folder + QStringLiteral("/shortcut.docx"), source},
        {folder + QStringLiteral("/shortcut.docx"), folder + QStringLiteral("/shortcut.docx")},
    };
    for (const auto& [from, pdf] : cases) {
        SCOPED_TRACE(from.toStdString() + " -> " + pdf.toStdString());
        EXPECT_EQ(5, Word2Pdf(from.toStdWString(), pdf.toStdWString()));
        EXPECT_EQ("the only copy", ReadFile(source));
        // The link has to survive as well: removing it as an old PDF would leave the document
        // whole but lose the shortcut.
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/shortcut.docx")).isSymLink());
    }
    // A link standing where the PDF goes is replaced; what it points at stays.
    const QString linkedPdf = folder + QStringLiteral("/linked.pdf");
    ASSERT_TRUE(QFile::link(source, linkedPdf));
    // The output link points at the source, yet this is allowed because only the link gets
    // replaced. Writing through it would overwrite the document.
    EXPECT_EQ(0, Word2Pdf(source.toStdWString(), linkedPdf.toStdWString()));
    EXPECT_FALSE(QFileInfo(linkedPdf).isSymLink());
    EXPECT_EQ("the only copy", ReadFile(source));
}

}  // namespace
}  // namespace velqo::test
