// The sender as a process in a program folder of its own.
#include "tests/faultmailer/faultmailer_fixture.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace velqo::test {
namespace {

// Builds a program folder per test from links and one copy, and runs the sender there through a
// single QProcess. A failed assertion in SetUp skips the test body, while TearDown still runs.
class FaultmailerProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDir built(QStringLiteral(MIROLAN_PROGRAM_DIR));
        for (const QString& library : built.entryList({"*.so"}, QDir::Files))
            ASSERT_TRUE(QFile::link(built.filePath(library), folders_.ProgramFolder() + '/' + library));
        // A copy, not a link: the program finds its folder from its own file.
        ASSERT_TRUE(QFile::copy(built.filePath("faultmailer"), folders_.ProgramFolder() + "/faultmailer"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The crash folder lies two levels below APPDATA. canonicalFilePath resolves the ".."
        // parts and gives an empty string for a path that does not exist, so the folder has to be
        // there by now.
        environment.insert("APPDATA", QFileInfo(folders_.CrashFolder() + "/../..").canonicalFilePath());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        mailer_.setProcessEnvironment(environment);
        mailer_.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    void TearDown() override
    {
        // The window test ends with its sender still running, so it is stopped here.
        if (mailer_.state() != QProcess::NotRunning) {
            mailer_.kill();  // only the sender this test started
            mailer_.waitForFinished(5000);
        }
    }

    void Start(const QStringList& arguments)
    {
        mailer_.start(folders_.ProgramFolder() + "/faultmailer", arguments);
        ASSERT_TRUE(mailer_.waitForStarted(10000));
    }

    FaultmailerFolders folders_;
    QProcess mailer_;
};

TEST_F(FaultmailerProcessTest, JsonThatDoesNotParseEndsAtOnceWithoutAWindow)
{
    // In turn: no value after the switch, plain text, an empty value, and an object cut off after
    // its key.
    const QStringList cases[] = {{"-json"}, {"-json", "not json"}, {"-json", ""}, {"-json", "{\"token\": "}};
    for (const QStringList& arguments : cases) {
        Start(arguments);
        // Each run has to end before the next, since one QProcess cannot start a second program
        // while the first runs.
        ASSERT_TRUE(mailer_.waitForFinished(30000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(mailer_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(mailer_.exitCode(), 0);
    }
    EXPECT_FALSE(QFile::exists(folders_.Archive())) << "no window, so nothing was packed";
}

TEST_F(FaultmailerProcessTest, TheHandlersArgumentOpensTheWindowWhichPacksButDoesNotSendByItself)
{
    Start(
        {"-json",
         "{\n    \"module\": \"mirolan.exe\",\n    \"token\": \"qomel\",\n    \"version\": \"2.0.1.0\"\n}\n"});
    // Four members are two folder entries and two dumps.
    ASSERT_TRUE(
        WaitUntil([this] { return FaultmailerFolders::Members(folders_.Archive()).size() == 4; }, 30000));
    EXPECT_EQ(mailer_.state(), QProcess::Running) << "the window waits for the user";
    EXPECT_TRUE(folders_.Stub().Requests().isEmpty());
}

}  // namespace
}  // namespace velqo::test
