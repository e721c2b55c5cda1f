// The updater program as a process: its command line, and an updater
// killed in the middle of an install followed by the next one.
#include "libbedrock/install_journal.h"
#include "tests/support/test_environment.h"
#include "tests/update/update_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

// Runs a program to its end; its exit code, -2 when killed by a signal, -1
// when it did not end in time.
int RunProgram(const QString& program, const QStringList& arguments, const QString& folder,
               int* signal = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (process.exitStatus() == QProcess::CrashExit) {
        if (signal)
            *signal = process.exitCode();
        return -2;
    }
    return process.exitCode();
}

// The program with the libraries beside it, in a folder of its own: the
// libraries linked (the install touches none of them), the program a copy
// (it finds its folder through its own file). The name of what failed.
QString InstallUpdater(const QString& program)
{
    const QDir built(QStringLiteral(MIROLAN_PROGRAM_DIR));
    for (const QString& file : built.entryList({"*.so"}, QDir::Files)) {
        if (!QFile::link(built.filePath(file), program + '/' + file))
            return file;
    }
    return QFile::copy(built.filePath("update"), program + "/update") ? QString() : QStringLiteral("update");
}

TEST(UpdateProgramTest, EndsAtOnceWithoutTheUpdateFlagAndWhenAHiddenCheckFails)
{
    ProgramFolder folder("program-flags");
    ASSERT_EQ(InstallUpdater(folder.Path()), QString());
    const QString update = folder.File("update");
    EXPECT_EQ(RunProgram(update, {}, folder.Path()), 0);
    EXPECT_EQ(RunProgram(update, {"-Update", "-silent"}, folder.Path()), 0);
    // No update.cfg: the check fails; hidden, the updater ends by itself.
    EXPECT_EQ(RunProgram(update, {"-update", "-silent"}, folder.Path()), 0);
    EXPECT_EQ(RunProgram(update, {"-update", "-startup"}, folder.Path()), 0);
    EXPECT_FALSE(QFile::exists(folder.File("update.ini")));
}

TEST(InstallCrashTest, TheNextUpdaterRestoresTheOriginalsOfAKilledInstall)
{
    UpdateServer server;
    server.SetDescription("2.0.0.0");  // nothing newer: the updater ends after its start
    struct Row {
        const char* step;
        const char* number;
    };
    const Row rows[] = {{"renamed", "1"}, {"written", "1"}, {"renamed", "3"}};
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.step) + " " + row.number);
        const QString work = TestEnvironment::MakeFolder(QStringLiteral("crash-%1").arg(++round));
        ProgramFolder folder(QStringLiteral("crash-%1/program").arg(round));
        const QString program = folder.Path();
        ASSERT_EQ(InstallUpdater(program), QString());
        folder.WriteUpdateCfg(server.Server());
        folder.WriteClient("2.0.0.0", "old client");
        WriteBytes(program + "/skins/a.png", "old picture");
        WriteBytes(program + "/data.bin", QByteArray(100000, 'o'));
        const QString staged = work + "/staged";
        WriteBytes(staged + "/mirolan", "new client", 0755);
        WriteBytes(staged + "/skins/a.png", "new picture");
        WriteBytes(staged + "/skins/b.png", "added picture");
        WriteBytes(staged + "/data.bin", QByteArray(100000, 'n'));
        const auto before = Snapshot(program);

        int signal = 0;
        ASSERT_EQ(RunProgram(UPDATE_INSTALL_CRASHER, {staged, program, row.step, row.number}, work, &signal),
                  -2);
        EXPECT_EQ(signal, SIGKILL);
        EXPECT_NE(Snapshot(program), before) << "the install had begun";
        // The client's clean-up of "*.old" files asks this and skips them.
        EXPECT_TRUE(IsInstallJournalPresent(program));
        bool old_copy = false;
        for (const QString& path : Snapshot(program).keys())
            old_copy = old_copy || path.endsWith(".old");
        EXPECT_TRUE(old_copy);

        EXPECT_EQ(RunProgram(program + "/update", {"-update", "-silent", "-startup"}, work), 0);
        auto after = Snapshot(program);
        after.remove("update.ini");  // the version check's own download
        EXPECT_EQ(after, before);
        EXPECT_FALSE(IsInstallJournalPresent(program));
    }
}

}  // namespace
}  // namespace velqo::test
