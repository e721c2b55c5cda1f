// The data words another program sends the running client over the
// single-instance socket, and the already-newest notice.
#include "mirolan/app/copy_data_receiver.h"
#include "mirolan/app/single_instance_channel.h"
#include "mirolan/window/copy_data_word.h"
#include "mirolan/window/main_window.h"

#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace velqo {
namespace {

using test::BoxAnswers;
using test::WaitUntil;

// The exact text of the notice, the same for teacher and student.
const QString kNewestText = "当前客户端已经是最新版本";

TEST(CopyDataWord, OnlyTheExactFormCarriesAWord)
{
    // The last word is the largest quint64. The list of refused texts below starts with the number
    // one higher, which must fail and not wrap round to 0.
    const std::vector<std::pair<QString, quint64>> words{
        {"--copy-data=1001", 1001},
        {"--copy-data=0", 0},
        {"--copy-data=18446744073709551615", 18446744073709551615ull}};
    for (const auto& [text, expected] : words) {
        // None of the accepted words is 7, so a parser that returned true without writing its
        // result would be noticed.
        quint64 word = 7;
        EXPECT_TRUE(ParseCopyDataText(text, word)) << text.toStdString();
        EXPECT_EQ(word, expected);
        EXPECT_EQ(CopyDataText(expected), text);
    }
    for (const QString text : {"--copy-data=18446744073709551616", "--copy-data=", "--copy-data=+1",
                               "--copy-data= 1", "--copy-data=1x", "--copy-data=-1", "copy-data=1001",
                               "--COPY-DATA=1001", "", "1001", "mirolan://open?x=1"}) {
        quint64 word = 7;
        EXPECT_FALSE(ParseCopyDataText(text, word)) << text.toStdString();
        // A refused text leaves the caller's variable as it was.
        EXPECT_EQ(word, 7u);
    }
}

using CopyData = test::WindowTest;

TEST_F(CopyData, OnlyTheNewestWordShowsItsNoticeEvenWithTheWindowHidden)
{
    for (int role : {0, 1}) {
        test::SetRole(role);
        // The window is initialized but never shown, so the notice cannot depend on a visible
        // window; its box has no parent either.
        MainWindow window;
        window.InitializeWindow();
        BoxAnswers answers(QMessageBox::Yes);
        window.OnCopyDataWord(1002);
        window.OnCopyDataWord(0);
        EXPECT_TRUE(answers.Seen().empty());
        window.OnCopyDataWord(1001);
        EXPECT_EQ(answers.Texts(), QStringList({kNewestText}));
        EXPECT_EQ(answers.Seen().front().parent, nullptr);
    }
}

TEST_F(CopyData, WordsArriveOverTheSingleInstanceSocket)
{
    const QString path = test::TestEnvironment::MakeFolder("copy_data") + "/mirolan0";
    SingleInstanceChannel listener;
    ASSERT_TRUE(listener.Listen(path));
    MainWindow window;
    window.InitializeWindow();
    ReceiveCopyDataWords(listener, &window);
    int received = 0;
    // Qt calls directly connected slots in the order of connection. Connected last, the counter
    // rises only after the earlier receivers have run.
    QObject::connect(&listener, &SingleInstanceChannel::WordReceived, [&received] { ++received; });
    BoxAnswers answers(QMessageBox::Yes);
    SingleInstanceChannel sender;
    // The middle text is no data word: it still arrives and is counted, but raises no notice.
    // Waiting for each text before sending the next keeps their order certain.
    for (const QString& text : {CopyDataText(1002), QString("an-argument"), CopyDataText(1001)}) {
        const int expected = received + 1;
        ASSERT_TRUE(sender.Notify(path, text));
        ASSERT_TRUE(WaitUntil([&] { return received == expected; }));
    }
    EXPECT_EQ(answers.Texts(), QStringList({kNewestText}));
}

}  // namespace
}  // namespace velqo
