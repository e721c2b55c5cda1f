// A blocking call on the user-interface thread waits in a local event loop
// that goes on handling the thread's events. An object whose deletion is
// asked for in that loop (ModalHook::DeleteAfterModalRuns, as a lesson that
// ends) goes only once the call has returned; the same call on another
// thread holds no deletion back.
#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/modal_hook.h"
#include "libbedrock/url_download.h"
#include "libcomms/courseware_img_connect_ex.h"
#include "libcomms/network_exchange.h"
#include "tests/libcomms/comms_test_support.h"
#include "tests/support/http_stub.h"
#include "tests/support/test_environment.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace velqo {
namespace {

using test::GoesAway;
using test::HttpReply;
using test::HttpStub;

constexpr int kAnswerAfterMs = 300;
constexpr int kDeleteAskedAtMs = 50;

class BlockingCallLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpReply slow;
        slow.body = "page bytes";
        slow.delay_ms = kAnswerAfterMs;
        stub.On("/slow", slow);
        folder = test::TestEnvironment::MakeFolder("blocking_loop");
    }

    HttpStub stub;
    QString folder;
};

TEST_F(BlockingCallLoop, ADeletionAskedForDuringTheCallWaitsUntilItReturns)
{
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"HTTP exchange", [&] { NetworkExchange::Get(QUrl(stub.Url("/slow")), Redirects::kRefuse); }},
        {"URL download", [&] { DownloadUrlToFile(stub.Url("/slow"), folder + "/file.bin", nullptr); }},
        {"courseware page",
         [&] {
             CoursewareImgRequest request;
             request.coursewareImgUrl_ = stub.Url("/slow").toStdString();
             request.coursewareImgPath_ = (folder + "/1.png").toStdString();
             request.courware_id_ = "c-1";
             // It goes by itself once its answer is handled.
             QPointer<QObject> page = new CoursewareImgConnectEx(request);
             static_cast<CoursewareImgConnectEx*>(page.data())->Connect(false);
             EXPECT_TRUE(GoesAway(page));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QObject> lesson = new QObject;
        int running_in_call = -1;
        QTimer::singleShot(kDeleteAskedAtMs, [&] {
            running_in_call = ModalHook::Running();
            ModalHook::DeleteAfterModalRuns(lesson);
        });
        c.call();
        EXPECT_EQ(running_in_call, 1) << "the call's loop did not count as running";
        EXPECT_FALSE(lesson.isNull()) << "deleted inside the call's loop";
        EXPECT_EQ(ModalHook::Running(), 0);
        EXPECT_TRUE(GoesAway(lesson)) << "never deleted after the call";
    }
}

TEST_F(BlockingCallLoop, ACallOnAnotherThreadHoldsNoDeletionBack)
{
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        NetworkExchange::Get(QUrl(stub.Url("/slow")), Redirects::kRefuse);
        done = true;
    }));
    worker->start();
    ASSERT_TRUE(stub.WaitForRequests(1));
    EXPECT_EQ(ModalHook::Running(), 0);
    QPointer<QObject> lesson = new QObject;
    ModalHook::DeleteAfterModalRuns(lesson);
    EXPECT_TRUE(GoesAway(lesson));
    EXPECT_FALSE(done) << "the worker's call ended before the check";
    worker->wait();
}

}  // namespace
}  // namespace velqo
