/*
 * Checks where log lines land, which helper owns the process-wide glog state, and what reaches
 * standard error. The one test is a strict sequence: it confirms logging is off, points the
 * standard error descriptor at a temporary file, logs while the first helper lives, then puts the
 * descriptor back and reads the file. Glog is set up once for the whole process, so the first
 * check fails if anything ran set-up earlier.
 */
#include "mirolan/app/google_log_helper.h"

#include "libbedrock/directory_manager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

namespace velqo {
namespace {

QByteArray ReadLogFiles(const QString& folder)
{
    QByteArray all;
    for (const QFileInfo& file : QDir(folder).entryInfoList({"*log_"}, QDir::Files)) {
        QFile log(file.absoluteFilePath());
        if (log.open(QIODevice::ReadOnly))
            all += log.readAll();
    }
    return all;
}

TEST(GoogleLogHelperTest, InfoLinesGoToLogFilesUnderTheUserDataFolderAndSetUpHappensOnce)
{
    // LogFolder() is compared as exact text: cleanPath drops doubled and trailing slashes, then
    // exactly one slash is put back at the end.
    const QString expected_folder =
        QDir::cleanPath(DirectoryManagerImpl().GetUserDataDirPath() + "/logs/INFO") + "/";
    EXPECT_EQ(QString::fromStdString(GoogleLogHelper::LogFolder()), expected_folder);
    EXPECT_TRUE(QDir(expected_folder).exists());

    ASSERT_FALSE(google::IsGoogleLoggingInitialized()) << "nothing else in this binary sets glog up";
    // The process's standard error goes to a file, as when the client is
    // started with its output kept.
    QTemporaryFile kept_stderr;
    ASSERT_TRUE(kept_stderr.open());
    // Text still buffered belongs to the old target, so it is flushed before the descriptor
    // changes. The duplicate taken next is the only way back to the real standard error.
    std::fflush(stderr);
    const int terminal = dup(STDERR_FILENO);
    ASSERT_GE(dup2(kept_stderr.handle(), STDERR_FILENO), 0);
    {
        GoogleLogHelper first("/opt/program/mirolan");
        EXPECT_TRUE(first.OwnsLogging());
        EXPECT_TRUE(google::IsGoogleLoggingInitialized());
        {
            // A second set-up would end the process inside glog.
            GoogleLogHelper second("/opt/program/mirolan");
            EXPECT_FALSE(second.OwnsLogging());
        }
        EXPECT_TRUE(google::IsGoogleLoggingInitialized()) << "the second helper leaves logging on";
        LOG(INFO) << "marker-6d1f0c";
        google::FlushLogFiles(google::GLOG_INFO);
        EXPECT_TRUE(ReadLogFiles(expected_folder).contains("marker-6d1f0c"));
        EXPECT_TRUE(FLAGS_alsologtostderr);
        EXPECT_TRUE(FLAGS_stop_logging_if_full_disk);
        // A warning there ends with its line: nothing of it (a colour's
        // reset) comes before the next writer's line.
        LOG(WARNING) << "warning-4b2e91";
        std::fflush(stderr);
    }
    dup2(terminal, STDERR_FILENO);
    close(terminal);
    QFile kept(kept_stderr.fileName());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Read only after the first helper is gone, so output written during its shutdown is covered
    // by the checks too.
    const QByteArray written = kept.readAll();
    EXPECT_TRUE(written.contains("warning-4b2e91")) << written.toStdString();
    EXPECT_TRUE(written.endsWith('\n')) << written.toStdString();
    EXPECT_FALSE(written.contains('\033')) << written.toStdString();
    EXPECT_FALSE(google::IsGoogleLoggingInitialized()) << "the helper that set glog up shuts it down";
}

}  // namespace
}  // namespace velqo
