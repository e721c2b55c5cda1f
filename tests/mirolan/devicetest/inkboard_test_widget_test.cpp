// The pen-pad page against a fake pad: callbacks installed and given back,
// states and samples from the pad's thread handled on the user-interface
// thread, samples turned into presses and releases on the drawing layer.
#include "inkboard/inkboard.h"
#include "inkboard/inkboard_manager.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_stroke.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/devicetest/inkboard_test_widget.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velqo {
namespace {

using test::WaitUntil;

// A pad that records what the page asks of it and calls its callback on a
// thread of its own, as the receiver's driver does.
class FakeInkboard : public Inkboard {
public:
    void Start() override { calls.push_back("Start"); }
    void Stop() override { calls.push_back("Stop"); }
    void SetTargetSize(int width, int height) override
    {
        calls.push_back("SetTargetSize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void SetScaleMode(int mode) override { calls.push_back("SetScaleMode " + std::to_string(mode)); }
    int GetDeviceState() override { return state; }
    void SetCallback(HandwriteDeviceCallback* callback) override { callback_ = callback; }
    HandwriteDeviceCallback* GetCallback() override { return callback_; }

    // Runs on the pad's thread what it would deliver, then lets the queued
    // work in.
    void FromPadThread(const std::function<void(HandwriteDeviceCallback*)>& deliver)
    {
        HandwriteDeviceCallback* callback = callback_;
        std::thread pad([&] { deliver(callback); });
        pad.join();
        // The page takes each sample through a queued call, which posts the
        // mouse event: both are in the queue now, whatever the machine's load.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }
    void Samples(const std::vector<pen_info>& samples)
    {
        FromPadThread([&](HandwriteDeviceCallback* callback) {
            for (const pen_info& sample : samples)
                callback->OnPointData(sample);
        });
    }

    std::vector<std::string> calls;
    int state = 0;

private:
    std::atomic<HandwriteDeviceCallback*> callback_{nullptr};
};

// Another client of the pad (the classroom's).
class OtherCallback : public HandwriteDeviceCallback {
public:
    void OnPointData(const pen_info&) override {}
    void OnDeviceConnectState(const InkboardStateNotify&) override {}
};

// The presses and releases that reach the drawing layer.
class LayerEvents : public QObject {
public:
    explicit LayerEvents(QWidget* layer) { layer->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            lines.push_back(std::string(event->type() == QEvent::MouseButtonPress ? "press " : "release ") +
                            std::to_string(mouse->pos().x()) + "," + std::to_string(mouse->pos().y()));
        }
        return false;
    }
    std::vector<std::string> lines;
};

pen_info Sample(int x, int y, bool down)
{
    pen_info sample;
    sample.status = down ? 0x11 : 0x10;
    sample.x = static_cast<unsigned short>(x);
    sample.y = static_cast<unsigned short>(y);
    sample.down = down ? 1 : 0;
    return sample;
}

class PenPadPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = InkboardManager::instance;
        InkboardManager::instance = &pad_;
        pad_.SetCallback(&other_);
    }
    void TearDown() override { InkboardManager::instance = saved_; }

    // A built page; the last sample remembered is a lifted pen.
    std::unique_ptr<InkboardTestWidget> Build()
    {
        auto page = std::make_unique<InkboardTestWidget>();
        page->InitializeWindow();
        InkboardTestWidget::ClassifyPenSample(pen_info(), QPoint(-1, -1), nullptr);
        return page;
    }

    FakeInkboard pad_;
    OtherCallback other_;
    Inkboard* saved_ = nullptr;
};

TEST_F(PenPadPage, ThePageTakesThePadAndGivesThePreviousCallbackBack)
{
    auto page = Build();
    HandwriteDeviceCallback* own = pad_.GetCallback();
    EXPECT_NE(own, &other_);
    EXPECT_NE(own, nullptr);
    EXPECT_EQ(pad_.calls, (std::vector<std::string>{"SetTargetSize 480x255", "SetScaleMode 0"}));
    page.reset();
    EXPECT_EQ(pad_.GetCallback(), &other_);

    // When another client took the pad meanwhile, the page leaves it alone.
    page = Build();
    OtherCallback third;
    pad_.SetCallback(&third);
    page.reset();
    EXPECT_EQ(pad_.GetCallback(), &third);
}

TEST_F(PenPadPage, ConnectingPutsThePagesCallbackBackFirst)
{
    auto page = Build();
    HandwriteDeviceCallback* own = pad_.GetCallback();
    pad_.SetCallback(&other_);
    pad_.calls.clear();
    page->GetConnectBox()->click();
    EXPECT_EQ(pad_.GetCallback(), own);
    EXPECT_EQ(pad_.calls, (std::vector<std::string>{"SetTargetSize 480x255", "SetScaleMode 0", "Start"}));
    page->GetConnectBox()->click();
    EXPECT_EQ(pad_.calls.back(), "Stop");
    // The callback it replaced the second time is the one given back.
    page.reset();
    EXPECT_EQ(pad_.GetCallback(), &other_);
}

TEST_F(PenPadPage, TheConnectBoxFollowsTheStatesFromThePadsThread)
{
    auto page = Build();
    QCheckBox* box = page->GetConnectBox();
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(box->styleSheet().contains("/default/DeviceTestForm/connect_normal.png"));
    const struct {
        InkboardState state;
        bool connected;
    } cases[] = {{InkboardState::kConnected, true},
                 {InkboardState::kDisconnected, false},
                 {InkboardState::kConnected, true},
                 {InkboardState::kScanning, false},
                 {InkboardState::kNoDongle, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        pad_.FromPadThread([&](HandwriteDeviceCallback* callback) {
            callback->OnDeviceConnectState(InkboardStateNotify(c.state));
        });
        EXPECT_EQ(box->isChecked(), c.connected);
        const QString images = c.connected ? "/disconnect_" : "/connect_";
        for (const char* kind : {"normal", "hover", "pressed"})
            EXPECT_EQ(box->styleSheet().count("/default/DeviceTestForm" + images + kind + ".png"), 2);
    }
    // A pad already connected when the page is built shows it at once.
    page.reset();
    pad_.state = 3;
    page = Build();
    EXPECT_TRUE(page->GetConnectBox()->isChecked());
}

TEST_F(PenPadPage, APenPutDownMovedAndLiftedIsOnePressAndOneRelease)
{
    auto page = Build();
    PaintWidget* layer = page->GetPaintArea()->GetPaintWidget();
    ASSERT_EQ(layer->size(), QSize(480, 255));
    LayerEvents events(layer);
    pad_.Samples({Sample(10, 20, true), Sample(11, 21, true), Sample(12, 22, true), Sample(13, 23, false)});
    EXPECT_EQ(events.lines, (std::vector<std::string>{"press 10,20", "release 13,23"}));
    // The system cursor follows the pen.
    EXPECT_EQ(QCursor::pos(), layer->mapToGlobal(QPoint(13, 23)));
}

TEST_F(PenPadPage, ASampleOutsideTheLayerReleasesEveryTimeAndLeavesTheCursor)
{
    auto page = Build();
    PaintWidget* layer = page->GetPaintArea()->GetPaintWidget();
    LayerEvents events(layer);
    pad_.Samples({Sample(5, 5, true)});
    const QPoint cursor = QCursor::pos();
    pad_.Samples({Sample(480, 5, true), Sample(5, 255, true), Sample(600, 300, false)});
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"press 5,5", "release 480,5", "release 5,255", "release 600,300"}));
    EXPECT_EQ(QCursor::pos(), cursor);
    // Back inside with the pen down is a new press.
    pad_.Samples({Sample(6, 6, true)});
    EXPECT_EQ(events.lines.back(), "press 6,6");
}

TEST_F(PenPadPage, SamplesLandAtThePenPlusTheScrollOffset)
{
    auto page = Build();
    PaintArea* area = page->GetPaintArea();
    area->SetBoardSize(480, 700);
    // The scroll range comes with the layout of a shown page.
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return area->verticalScrollBar()->maximum() > 0; }));
    area->verticalScrollBar()->setValue(100);
    ASSERT_GT(area->verticalScrollBar()->value(), 0);
    const int scrolled = area->verticalScrollBar()->value();
    LayerEvents events(area->GetPaintWidget());
    pad_.Samples({Sample(40, 30, true), Sample(40, 30, false)});
    const std::string at = "40," + std::to_string(30 + scrolled);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"press " + at, "release " + at}));
}

TEST_F(PenPadPage, ClassifyingSamples)
{
    QWidget layer;
    layer.resize(100, 50);
    struct Step {
        pen_info sample;
        QPoint point;
        int kind;
    };
    const Step steps[] = {
        {Sample(0, 0, false), {0, 0}, 0},  {Sample(1, 1, true), {1, 1}, 1},
        {Sample(2, 2, true), {2, 2}, 3},   {Sample(3, 3, false), {3, 3}, 2},
        {Sample(4, 4, false), {4, 4}, 0},  {Sample(5, 5, true), {99, 49}, 1},
        {Sample(6, 6, true), {100, 5}, 2}, {Sample(7, 7, true), {5, 5}, 1},
        {Sample(8, 8, true), {-1, 5}, 2},  {Sample(9, 9, false), {5, 5}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sample.x);
        EXPECT_EQ(InkboardTestWidget::ClassifyPenSample(step.sample, step.point, &layer), step.kind);
    }
}

TEST_F(PenPadPage, AQueuedSampleForAPageThatHasGoneReachesNothing)
{
    auto page = Build();
    HandwriteDeviceCallback* own = pad_.GetCallback();
    std::thread pad([own] { own->OnPointData(Sample(3, 3, true)); });
    pad.join();
    page.reset();
    QCoreApplication::sendPostedEvents();
    // The pad may still hold the page's callback: calling it reaches nothing.
    own->OnPointData(Sample(3, 3, true));
    own->OnDeviceConnectState(InkboardStateNotify(InkboardState::kConnected));
    QCoreApplication::sendPostedEvents();
    // No pen-down sample was handled: a pen put down now is a press.
    QWidget layer;
    layer.resize(10, 10);
    EXPECT_EQ(InkboardTestWidget::ClassifyPenSample(Sample(1, 1, true), QPoint(1, 1), &layer), 1);
}

TEST_F(PenPadPage, ClearingEmptiesTheBoard)
{
    auto page = Build();
    PaintArea* area = page->GetPaintArea();
    area->AddSelfDraw(std::make_shared<PaintStroke>());
    ASSERT_EQ(area->GetSelfDraws().size(), 1u);
    page->GetClearButton()->click();
    EXPECT_TRUE(area->GetSelfDraws().empty());
}

}  // namespace
}  // namespace velqo
