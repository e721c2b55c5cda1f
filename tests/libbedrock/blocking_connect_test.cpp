// A guarded blocking-queued connection: emitted on the receiver's thread the
// slot runs at once (a plain Qt::BlockingQueuedConnection would wait for
// itself for ever); emitted on another thread the slot runs on the
// receiver's thread, and has run when the emit returns.
#include "libbedrock/blocking_connect.h"

#include "tests/support/wait_until.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace velqo {
namespace {

class ReplySource : public QObject {
    Q_OBJECT
signals:
    void SigReply(QString text);
};

class ReplySink : public QObject {
    Q_OBJECT
public:
    void OnReply(QString text)
    {
        texts.append(text);
        threads.append(QThread::currentThread());
    }
    QStringList texts;
    QList<QThread*> threads;
};

TEST(BlockingConnect, RunsDirectlyOnTheReceiversThreadAndWaitsFromAnother)
{
    ReplySource source;
    ReplySink sink;
    ConnectBlockingQueued(&source, &ReplySource::SigReply, &sink, &ReplySink::OnReply);

    emit source.SigReply("same thread");
    ASSERT_EQ(sink.texts, QStringList{"same thread"});

    std::atomic<int> seen_when_emitted{-1};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        emit source.SigReply("worker");
        seen_when_emitted = static_cast<int>(sink.texts.size());
    }));
    worker->start();
    ASSERT_TRUE(test::WaitUntil([&] { return worker->isFinished(); }, 5000));
    EXPECT_EQ(seen_when_emitted, 2) << "the emit returned before the slot had run";
    EXPECT_EQ(sink.texts, (QStringList{"same thread", "worker"}));
    EXPECT_EQ(sink.threads, (QList<QThread*>{QThread::currentThread(), QThread::currentThread()}));
}

}  // namespace
}  // namespace velqo

#include "blocking_connect_test.moc"
