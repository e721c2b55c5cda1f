/*
 * Tests the toast that a process shares and TransientMessage objects built directly, driving
 * widgets and timers and reading back what they show. The shared toast is process-wide state, so
 * its fixture destroys it after each test; the other tests own their message or reach it through a
 * parent window. Labels and the display timer are found by searching the widget's children, which
 * ties the tests to the message's style sheets and sizes. Display times are kept short by
 * redefining the length of a second.
 */
#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace velqo {
namespace {

// The toast's labels, told apart by their dress.
QLabel* FindLabel(TransientMessage* toast, const std::function<bool(QLabel*)>& match)
{
    // The first match in child order wins, so a predicate has to fit one label alone; a miss is
    // recorded as a failure and the caller goes on with null.
    for (QLabel* label : toast->findChildren<QLabel*>())
        if (match(label))
            return label;
    ADD_FAILURE() << "label not found";
    return nullptr;
}

QLabel* IconLabel(TransientMessage* toast)
{
    // A fixed size has equal minimum and maximum; a label left at Qt's defaults has 0 by 0 against
    // 16777215 and does not match.
    return FindLabel(toast, [](QLabel* l) { return l->minimumSize() == l->maximumSize(); });
}

QLabel* TitleLabel(TransientMessage* toast)
{
    return FindLabel(toast, [](QLabel* l) { return l->styleSheet().contains("16px"); });
}

QLabel* TextLabel(TransientMessage* toast)
{
    return FindLabel(toast, [](QLabel* l) { return l->styleSheet().contains("14px"); });
}

QTimer* DisplayTimer(TransientMessage* toast)
{
    // The null name matches a timer of any name; keeping to direct children leaves out timers
    // owned by the labels.
    return toast->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
}

QString WriteFile(const QString& name, const char* bytes, size_t size)
{
    const QString path = test::TestEnvironment::MakeFolder("toast_gif") + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes, static_cast<qint64>(size));
    return path;
}

QString WriteGif(const QString& name)
{
    static const unsigned char kGif[] = {
        'G', 'I', 'F', '8', '9', 'a',  1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0,    0, 0x21, 0xf9, 4,
        1,   0,   0,   0,   0,   0x2c, 0, 0, 0, 0, 1,    0, 1, 0,    0,    2,    2, 0x44, 1, 0,    0x3b};
    return WriteFile(name, reinterpret_cast<const char*>(kGif), sizeof kGif);
}

class SharedToast : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a shortened second or an old text does not reach the next
    // test.
    void TearDown() override { destroyTransientMessage(); }
};

TEST_F(SharedToast, IsCreatedOnceAndRebuiltAfterDestruction)
{
    destroyTransientMessage();  // nothing to destroy: no effect
    QPointer<TransientMessage> toast = creatTransientMessage();
    ASSERT_FALSE(toast.isNull());
    EXPECT_EQ(creatTransientMessage(), toast.data());
    EXPECT_EQ(TitleLabel(toast)->text(), "提示");
    EXPECT_EQ(TextLabel(toast)->text(), "");
    EXPECT_EQ(toast->parent(), nullptr);

    destroyTransientMessage();
    // QPointer turns null when its object is deleted; no events run in between, so the deletion
    // has to happen inside the call.
    EXPECT_TRUE(toast.isNull());
    EXPECT_NE(creatTransientMessage(), nullptr);
}

TEST_F(SharedToast, SecondCallReplacesTextAndRestartsTheTime)
{
    TransientMessage* toast = creatTransientMessage();
    // A second of 200 ms makes a display time of 2 last 400 ms.
    toast->SetSecondLength(200);
    transientInformation(nullptr, "对方拒绝了您的上麦请求!", "", 2);
    ASSERT_TRUE(toast->isVisible());
    EXPECT_TRUE(toast->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(IconLabel(toast)->isHidden()) << "no picture asked for";

    QElapsedTimer clock;
    clock.start();
    test::WaitUntil([] { return false; }, 250);  // most of the first display time
    transientInformation(nullptr, "该课件已经打开", "", 2);
    EXPECT_EQ(TextLabel(toast)->text(), "该课件已经打开");
    // Without a restart about 400 - 250 = 150 ms would remain; a fresh run starts at 400, and 300
    // tells them apart with room for delay.
    EXPECT_GT(DisplayTimer(toast)->remainingTime(), 300) << "the time starts again";

    ASSERT_TRUE(test::WaitUntil([toast] { return !toast->isVisible(); }));
    // The second run starts after the 250 ms wait and lasts 400, so at least 650 ms pass, less 20
    // for a timer firing early.
    EXPECT_GE(clock.elapsed(), 250 + 400 - 20);
    EXPECT_FALSE(DisplayTimer(toast)->isActive());
    EXPECT_NE(creatTransientMessage(), nullptr) << "closing does not delete the shared toast";
}

TEST_F(SharedToast, ShowsTextAsPlainTextAndAGifAfterAnEmptyOne)
{
    TransientMessage* toast = creatTransientMessage();
    transientInformation(nullptr, "<i>下课请求已发送</i>", "", 2);
    // text() returns the raw string in either format; under the default AutoText the tags would be
    // rendered as italics.
    EXPECT_EQ(TextLabel(toast)->textFormat(), Qt::PlainText);
    EXPECT_EQ(TextLabel(toast)->text(), "<i>下课请求已发送</i>");

    const QString gif = WriteGif("loading.gif");
    transientInformation(nullptr, "等待中", gif, 2);
    QLabel* icon = IconLabel(toast);
    ASSERT_NE(icon->movie(), nullptr);
    EXPECT_EQ(icon->movie()->fileName(), gif);
    EXPECT_TRUE(icon->movie()->isValid());
    EXPECT_TRUE(icon->isVisible());
}

TEST(TransientMessage, PictureToastHidesOrClosesAtTheEndOfItsTime)
{
    for (bool hide_on_timeout : {true, false}) {
        SCOPED_TRACE(hide_on_timeout);
        // Lives on the stack, so closing must not delete it.
        TransientMessage toast(nullptr, hide_on_timeout);
        EXPECT_EQ(toast.minimumSize(), QSize(32, 32));
        EXPECT_EQ(IconLabel(&toast)->size(), QSize(30, 30));
        int closes = 0;
        struct CloseSpy : QObject {
            int* count;
            explicit CloseSpy(int* c) : count(c) {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Close)
                    ++*count;
                // False passes the event on, so the toast still handles its own close.
                return false;
            }
        } spy(&closes);
        toast.installEventFilter(&spy);
        toast.show();
        toast.SetSecondLength(10);
        toast.SetShowTime(1);
        ASSERT_TRUE(test::WaitUntil([&toast] { return !toast.isVisible(); }));
        // hide() sends no Close event, close() sends one.
        EXPECT_EQ(closes, hide_on_timeout ? 0 : 1);
        // Shown again by its owner, it stays until the next display time.
        toast.show();
        // Five display times long, enough for a timer that kept repeating to take the toast away
        // again.
        test::WaitUntil([] { return false; }, 50);
        EXPECT_TRUE(toast.isVisible());
    }
}

TEST(TransientMessage, LoadingPictureGoesAwayByItself)
{
    QWidget parent;
    parent.resize(200, 100);
    parent.show();
    ShowLoadingPicture(&parent, WriteGif("spin.gif"), 0);
    QPointer<TransientMessage> toast = parent.findChild<TransientMessage*>();
    ASSERT_FALSE(toast.isNull());
    EXPECT_EQ(toast->size(), QSize(32, 32));
    // An even size has no middle pixel: the parent's center is (99, 49), so the 32 pixel toast
    // sits at (84, 34), where 84 + 15 = 99 and 34 + 15 = 49.
    EXPECT_EQ(toast->geometry().center(), parent.rect().center());
    EXPECT_TRUE(test::WaitUntil([&toast] { return toast.isNull(); }));
}

// Two frames of a tenth of a second each, looping: a picture that moves.
QString WriteMovingGif(const QString& name)
{
    static const unsigned char kGif[] = {
        'G',  'I',  'F',  '8',  '9',  'a',  1,   0,    1,   0,   0x80, 0,    0,    0,    0,   0,   0xff,
        0xff, 0xff, 0x21, 0xff, 0x0b, 'N',  'E', 'T',  'S', 'C', 'A',  'P',  'E',  '2',  '.', '0', 3,
        1,    0,    0,    0,    0x21, 0xf9, 4,   0,    10,  0,   0,    0,    0x2c, 0,    0,   0,   0,
        1,    0,    1,    0,    0,    2,    2,   0x44, 1,   0,   0x21, 0xf9, 4,    0,    10,  0,   0,
        0,    0x2c, 0,    0,    0,    0,    1,   0,    1,   0,   0,    2,    2,    0x4c, 1,   0,   0x3b};
    return WriteFile(name, reinterpret_cast<const char*>(kGif), sizeof kGif);
}

TEST(TransientMessage, LoadingPictureMovesOnlyWhileItCanBeSeen)
{
    QWidget window;
    window.resize(200, 100);
    auto* toast = new TransientMessage(&window, true);
    toast->SetGifIcon(WriteMovingGif("wait.gif"));
    // An explicit hide keeps the child hidden when its window is shown; otherwise window.show()
    // would show it too.
    toast->hide();
    // Kept across the second SetGifIcon below, so the message has to reuse this QMovie for a new
    // file.
    QMovie* movie = IconLabel(toast)->movie();
    ASSERT_NE(movie, nullptr);
    ASSERT_GT(movie->frameCount(), 1);
    window.show();
    EXPECT_EQ(movie->state(), QMovie::NotRunning) << "a hidden message";

    toast->show();
    EXPECT_EQ(movie->state(), QMovie::Running);
    // The toast itself is not hidden here, just its window, so showing the window brings it back
    // without a call on the toast.
    window.hide();
    EXPECT_EQ(movie->state(), QMovie::NotRunning) << "its window hidden";
    window.show();
    EXPECT_EQ(movie->state(), QMovie::Running) << "its window shown again";
    toast->hide();
    EXPECT_EQ(movie->state(), QMovie::NotRunning);

    // A picture set while the message is hidden waits for it to show.
    toast->SetGifIcon(WriteMovingGif("other.gif"));
    EXPECT_EQ(movie->state(), QMovie::NotRunning);
    toast->show();
    EXPECT_EQ(movie->state(), QMovie::Running);
}

// A message going away while no other window is up (the main window hidden,
// the classroom not shown yet) leaves the program running; a plain window
// closing there ends it. Qt tells of a last window only inside the
// program's own loop.
TEST(TransientMessageClose, AMessageClosingLastNeverEndsTheProgram)
{
    QStringList ended;
    QString closing;
    // The slot captures locals by reference while qApp outlives them, hence the disconnect before
    // the test returns.
    const auto counting =
        QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, [&] { ended << closing; });
    QWidget window;
    QTimer::singleShot(0, qApp, [&] {
        for (const bool titled : {true, false}) {
            closing = titled ? QStringLiteral("titled message") : QStringLiteral("picture message");
            auto* message =
                titled ? new TransientMessage(nullptr, QStringLiteral("提示"), QStringLiteral("text"))
                       : new TransientMessage(nullptr, false);
            // The plain window is not shown yet, so the message is the last one up when it closes.
            message->show();
            message->close();
            delete message;
        }
        closing = QStringLiteral("window");
        // The counterpart: this close has to raise the signal, which shows that the signal does
        // work in this loop, and it ends exec().
        window.show();
        window.close();
    });
    // A timer of the test's own: a pending quit left behind would end the
    // modal loops of the tests after this one.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, qApp, &QCoreApplication::quit);
    fallback.start(5000);
    QApplication::exec();
    QObject::disconnect(counting);
    EXPECT_EQ(ended, QStringList{QStringLiteral("window")});
}

}  // namespace
}  // namespace velqo
