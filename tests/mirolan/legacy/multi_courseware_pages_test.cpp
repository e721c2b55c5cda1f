// The multi-member window's courseware pages against devserver: a courseware
// opened by a board state or chosen here, its pictures loaded on the
// courseware board, the page buttons and picker from the first page to the
// last, the own strokes kept per page, and two windows on a private broker
// following each other's pages, with pages a peer names out of range
// refused; a peer's page turn keeps the user's own strokes of the page
// left, a peer's clear clears them for good.
#include "mirolan/legacy/classroom_to_multi_widget.h"

#include "libbedrock/directory_manager.h"
#include "libcomms/role_type.h"
#include "libuiparts/account_combo_box.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/legacy/multi_board_codec.h"
#include "mirolan/legacy/multi_board_sender.h"
#include "mirolan/session/user_manager.h"
#include "platform/rtcsdk/device_catalog.h"
#include "platform/sigsdk/signal_instance.h"
#include "tests/mirolan/backend/backend_test_support.h"
#include "tests/support/mosquitto_broker.h"
#include "tools/devserver/dev_store.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace velqo::test {
namespace {

constexpr char kAppId[] = "0123456789abcdef0123456789abcdef";
constexpr char kChannel[] = "sig-课件 60";
constexpr char kCall[] = "comm-pages-60";
constexpr int kPages = 5;
// The teacher of the lesson in the course record; no window here is its own.
constexpr uint32_t kLessonTeacher = 6200;

class MultiCoursewarePagesTest : public BackendTest {
protected:
    static void SetUpTestSuite()
    {
        broker_ = new MosquittoBroker;
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        ASSERT_TRUE(broker_->ProvisionLesson(kChannel, kCall, {6201, 6202})) << broker_->Error();
    }
    static void TearDownTestSuite()
    {
        delete broker_;
        broker_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(broker_, nullptr);
        rtcsdk::DeviceCatalog::Instance().SetSystemDevicesListed(false);
        rtcsdk::DeviceCatalog::Instance().UseStandardTestDevices(true);
        token_ = LogInAs(kRoleTeacher).data.token;
        ASSERT_FALSE(token_.empty());
        store_.Open((Server().DataFolder() + "/devserver.sqlite").toStdString());
        courseware_ = AddCourseware();
    }
    void TearDown() override
    {
        windows_.clear();
        BackendTest::TearDown();
    }

    // A courseware of the teacher's with kPages pages, page i stored as
    // "page_<i+1>.png"; a fresh one per test, so no picture is there yet.
    std::string AddCourseware()
    {
        const std::vector<PageRow> seeded = store_.Pages(SeedData::kCourseware);
        CoursewareRow row = *store_.Courseware(SeedData::kCourseware);
        row.uuid = "c0ffee00-0000-4000-8000-" + std::to_string(600000000000 + next_++);
        row.name = "pages of " + row.uuid;
        std::vector<PageRow> pages;
        for (int i = 0; i < kPages; ++i) {
            PageRow page = seeded[static_cast<size_t>(i) % seeded.size()];
            page.image_uuid = row.uuid + "-p" + std::to_string(i + 1);
            page.courseware_uuid = row.uuid;
            page.page_no = i + 1;
            page.image_name = "page_" + std::to_string(i + 1) + ".png";
            pages.push_back(page);
        }
        row.page_num = kPages;
        store_.AddCourseware(row, pages);
        return row.uuid;
    }

    // A member of the lesson; without the broker it is alone and has no
    // signalling at all.
    ClassroomToMultiWidget* Enter(uint32_t uid, bool on_broker)
    {
        LoginResponse reply;
        reply.data.agoraUid = uid;
        reply.data.token = token_;
        reply.data.userName = "member " + std::to_string(uid);
        UserManager::GetInstance()->SetUserInfo(reply);
        ClassRoomModuleInfo info;
        info.signallingChannelId_ = kChannel;
        info.commChannelId_ = kCall;
        info.signalingKey_ = "sk-" + std::to_string(uid);
        info.channelKey_ = "ck-" + std::to_string(uid);
        info.course_.courseUuid = SeedData::kEndedCourse;
        info.course_.channelTeacherId = kLessonTeacher;
        rtcbridge::RtcBridgeSettings settings;
        settings.app_id = on_broker ? kAppId : "";
        settings.broker_port = on_broker ? broker_->Port() : 1;
        settings.join_timeout = std::chrono::milliseconds(5000);
        settings.login_retry_time = std::chrono::milliseconds(5000);
        windows_.push_back(std::make_unique<ClassroomToMultiWidget>(info, nullptr, settings));
        windows_.back()->show();
        return windows_.back().get();
    }

    // What a member's board state tells: the courseware board shows this
    // courseware's page, on a board of 1000 x 500.
    std::string BoardState(int page) const
    {
        return JsonToCompactText(QJsonObject{{"boardId", "board0"},
                                             {"boardWidth", "1000"},
                                             {"boardHeight", "500"},
                                             {"openDocFlag", true},
                                             {"coursewareId", QString::fromStdString(courseware_)},
                                             {"pageNum", QString::number(page)},
                                             {"drawData", ""}})
            .toStdString();
    }

    // A stroke drawn on the shown board as the user draws it.
    static void Draw(ClassroomToMultiWidget* window, int y)
    {
        PaintArea* board = window->ShownBoard();
        board->MousePressEvent(QPoint(10, y));
        board->MouseMoveEvent(QPoint(40, y + 5));
        board->MouseReleaseEvent(QPoint(80, y + 10));
    }

    // The file of the picture the window last had answered.
    static QString PictureOf(const Received<CoursewareImgResponse>& pictures)
    {
        return pictures.Count()
                   ? QFileInfo(QString::fromStdString(pictures.Last().data.coursewarePath)).fileName()
                   : QString();
    }

    bool Met(ClassroomToMultiWidget* a, ClassroomToMultiWidget* b)
    {
        return WaitUntil([&] { return a->Members().Size() == 1 && b->Members().Size() == 1; }, 8000);
    }

    // Two members on the broker who have met, both on page 0 of the lesson's
    // courseware.
    void TwoOnFirstPage(ClassroomToMultiWidget** a, ClassroomToMultiWidget** b)
    {
        *a = Enter(6201, true);
        *b = Enter(6202, true);
        ASSERT_TRUE(Met(*a, *b));
        for (ClassroomToMultiWidget* window : {*a, *b}) {
            window->ParseClassRoomInfo(BoardState(0));
            ASSERT_EQ(window->CurrentPage(), 0);
        }
    }

    std::string token_;
    std::string courseware_;
    DevStore store_;
    std::vector<std::unique_ptr<ClassroomToMultiWidget>> windows_;
    static MosquittoBroker* broker_;
    static int next_;
};

MosquittoBroker* MultiCoursewarePagesTest::broker_ = nullptr;
int MultiCoursewarePagesTest::next_ = 1;

TEST_F(MultiCoursewarePagesTest, PagesFromTheFirstToTheLast)
{
    ClassroomToMultiWidget* window = Enter(6201, false);
    Received<CoursewareImgResponse> pictures(&BackendServer::SigReqCoursewareImgRet);
    PaintArea* board = window->Board(0);
    const int empty_height = board->GetDrawHeight();

    // A member's board state opens the courseware at its page 2.
    window->ParseClassRoomInfo(BoardState(2));
    ASSERT_EQ(window->PageCount(), kPages);
    EXPECT_EQ(window->CurrentCoursewareId(), courseware_);
    EXPECT_EQ(window->CurrentPage(), 2);
    EXPECT_TRUE(window->PageImageLoaded());
    EXPECT_FALSE(window->RemoteOpen());
    EXPECT_EQ(PictureOf(pictures), "page_3.png");
    // The picture (1280 x 720) takes the board's width.
    EXPECT_NE(board->GetDrawHeight(), empty_height);
    EXPECT_FLOAT_EQ(window->VerticalScale(), static_cast<float>(board->GetDrawHeight()) / 500.0f);
    EXPECT_FLOAT_EQ(window->HorizontalScale(), static_cast<float>(board->GetDrawWidth()) / 1000.0f);

    QPushButton* up = window->PageUpButton();
    QPushButton* down = window->PageDownButton();
    AccountComboBox* picker = window->PagePicker();
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_EQ(picker->count(), ClassroomToMultiWidget::kPickerRows);
    enum Action { kDown, kUp, kPick };
    const struct {
        Action action;
        int pick;
        int page;  // the page shown after it
        bool up_enabled;
        bool down_enabled;
        bool fetched;  // a picture was asked for
    } cases[] = {
        {kPick, 0, 0, false, true, true},                                      // the first page
        {kUp, 0, 0, false, true, false},                                       // nothing before the first
        {kDown, 0, 1, true, true, true},    {kPick, 4, 4, true, false, true},  // the last page
        {kDown, 0, 4, true, false, false},                                     // nothing after the last
        {kPick, 4, 4, true, false, false},                                     // the page shown: nothing
        {kPick, 7, 4, true, false, false},  // a picker row past the pages: refused
        {kPick, 49, 4, true, false, false}, {kUp, 0, 3, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " pick " << c.pick);
        const int answers = pictures.Count();
        if (c.action == kDown)
            window->OnBtnPageDown();
        else if (c.action == kUp)
            window->OnBtnPageUp();
        else
            picker->setCurrentIndex(c.pick);
        EXPECT_EQ(window->CurrentPage(), c.page);
        EXPECT_EQ(picker->currentIndex(), c.page);
        EXPECT_EQ(up->isEnabled(), c.up_enabled);
        EXPECT_EQ(down->isEnabled(), c.down_enabled);
        EXPECT_TRUE(window->PageImageLoaded());
        EXPECT_EQ(pictures.Count() > answers, c.fetched);
        EXPECT_EQ(PictureOf(pictures), QStringLiteral("page_%1.png").arg(c.page + 1));
    }

    // Pages a caller names past either end show nothing and change nothing.
    for (int page : {-1, kPages, 1000}) {
        SCOPED_TRACE(page);
        const int answers = pictures.Count();
        window->ShowPage(page);
        EXPECT_EQ(window->CurrentPage(), 3);
        EXPECT_EQ(pictures.Count(), answers);
    }
}

TEST_F(MultiCoursewarePagesTest, PageButtonsWaitForAnOpenDocumentAndALoadedPicture)
{
    ClassroomToMultiWidget* window = Enter(6201, false);
    // Chosen here, the courseware shows its first page, but no member has
    // opened it: the buttons and the picker change no page. Chosen again,
    // with its pages known, all of them are downloaded, and none but the
    // first is shown.
    window->OnCourseId(QString::fromStdString(courseware_));
    Settle();
    QSignalSpy loads(window->Board(0), &PaintArea::SigBoardSizeChanged);
    window->OnCourseId(QString::fromStdString(courseware_));
    ASSERT_EQ(window->PageCount(), kPages);
    ASSERT_TRUE(window->PageImageLoaded());
    Settle();
    const QString folder =
        DirectoryManagerImpl().GetCoursewareDirPath() + "/" + QString::fromStdString(courseware_) + "/";
    for (int page = 1; page <= kPages; ++page)
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("page_%1.png").arg(page))) << page;
    EXPECT_EQ(loads.count(), 1);
    EXPECT_FALSE(window->DocumentOpen());
    window->OnBtnPageDown();
    window->PagePicker()->setCurrentIndex(3);
    EXPECT_EQ(window->CurrentPage(), 0);
    EXPECT_EQ(window->PagePicker()->currentIndex(), 3);

    // Open, with the whiteboard shown: a page asked for loads no picture,
    // and the buttons wait for one.
    window->PagePicker()->setCurrentIndex(0);
    window->ParseClassRoomInfo(BoardState(1));
    ASSERT_TRUE(window->DocumentOpen());
    ASSERT_EQ(window->CurrentPage(), 1);
    window->OnBoradSwitchInit(QStringLiteral("whiteboard"));
    window->ShowPage(2);
    EXPECT_FALSE(window->PageImageLoaded());
    window->OnBtnPageDown();
    window->OnBtnPageUp();
    EXPECT_EQ(window->CurrentPage(), 2);
}

TEST_F(MultiCoursewarePagesTest, EachPageKeepsItsOwnStrokes)
{
    ClassroomToMultiWidget* window = Enter(6201, false);
    window->ParseClassRoomInfo(BoardState(0));
    ASSERT_EQ(window->CurrentPage(), 0);
    PaintArea* board = window->Board(0);

    Draw(window, 20);
    const std::vector<PaintStrokePtr> first = board->GetSelfDraws();
    ASSERT_EQ(first.size(), 1u);
    window->OnBtnPageDown();
    EXPECT_EQ(window->StoredPageStrokes(0), first);
    EXPECT_TRUE(board->GetSelfDraws().empty()) << "page 0's stroke is not drawn over page 1";

    Draw(window, 60);
    Draw(window, 90);
    const std::vector<PaintStrokePtr> second = board->GetSelfDraws();
    ASSERT_EQ(second.size(), 2u);
    // Page 2 is left without a stroke: what is kept stays as it was.
    window->OnBtnPageDown();
    window->OnBtnPageDown();
    ASSERT_EQ(window->CurrentPage(), 3);
    EXPECT_EQ(window->StoredPageStrokes(1), second);
    EXPECT_TRUE(window->StoredPageStrokes(2).empty());
    EXPECT_EQ(window->StoredPageStrokes(0), first);

    // Back on a page, its own strokes are there again.
    window->PagePicker()->setCurrentIndex(1);
    EXPECT_EQ(board->GetSelfDraws(), second);
    window->OnBtnPageUp();
    EXPECT_EQ(board->GetSelfDraws(), first);

    // The clear button clears the page for good.
    window->ClearButton()->click();
    window->OnBtnPageDown();
    window->OnBtnPageUp();
    EXPECT_TRUE(window->StoredPageStrokes(0).empty());
    EXPECT_TRUE(board->GetSelfDraws().empty());

    // Another courseware starts with no page kept and at its first page.
    window->PagePicker()->setCurrentIndex(1);
    ASSERT_EQ(board->GetSelfDraws(), second);
    window->OnCourseId(QString::fromStdString(AddCourseware()));
    EXPECT_EQ(window->CurrentPage(), 0);
    EXPECT_TRUE(window->StoredPageStrokes(1).empty());
    EXPECT_TRUE(board->GetSelfDraws().empty());

    // Pages turned while the whiteboard shows keep the courseware board's
    // strokes and leave the whiteboard's alone.
    Draw(window, 30);
    window->OnBoradSwitchInit(QStringLiteral("whiteboard"));
    ASSERT_EQ(window->ShownBoard(), window->Board(1));
    Draw(window, 40);
    window->PagePicker()->setCurrentIndex(2);
    ASSERT_EQ(window->CurrentPage(), 2);
    EXPECT_EQ(window->StoredPageStrokes(0).size(), 1u);
    EXPECT_EQ(window->Board(1)->GetSelfDraws().size(), 1u);
    EXPECT_FALSE(window->StoredPageStrokes(0).front() == window->Board(1)->GetSelfDraws().front());
}

TEST_F(MultiCoursewarePagesTest, ChoicesThatAreNoCoursewareOfTheList)
{
    ClassroomToMultiWidget* window = Enter(6201, false);
    window->OnCourseId(QString::fromStdString(courseware_));
    ASSERT_EQ(window->PageCount(), kPages);
    Draw(window, 20);

    // A name that cannot be a folder is refused before anything changes.
    for (const char* bad : {"../x", "a/b", ".."}) {
        window->OnCourseId(QString::fromLatin1(bad));
        EXPECT_EQ(window->CurrentCoursewareId(), courseware_) << bad;
        EXPECT_EQ(window->PageCount(), kPages) << bad;
    }
    EXPECT_EQ(window->Board(0)->GetSelfDraws().size(), 1u);

    // An id the backend does not know: its page list is asked for and is
    // empty, so no page shows.
    const int lists = RequestsTo("/api/courseware/images");
    window->OnCourseId(QStringLiteral("c0ffee00-0000-4000-8000-999999999999"));
    EXPECT_EQ(window->PageCount(), 0);
    EXPECT_TRUE(window->Board(0)->GetSelfDraws().empty());
    EXPECT_FALSE(window->PageUpButton()->isEnabled());
    EXPECT_FALSE(window->PageDownButton()->isEnabled());
    EXPECT_FALSE(window->PagePicker()->isEnabled());
    Settle();
    EXPECT_TRUE(RequestsReach("/api/courseware/images", lists + 1));

    // No id: the pages go, nothing is asked for.
    window->OnCourseId(QString::fromStdString(courseware_));
    ASSERT_EQ(window->PageCount(), kPages);
    window->OnCourseId(QString());
    EXPECT_EQ(window->PageCount(), 0);
    EXPECT_TRUE(window->CurrentCoursewareId().empty());
}

// A courseware chosen on one member's picker is announced: the other
// member's window opens it at its first page. A choice refused before
// anything changes announces nothing.
TEST_F(MultiCoursewarePagesTest, ACoursewareChosenHereOpensInTheOtherMembersWindows)
{
    ClassroomToMultiWidget* chooser = Enter(6201, true);
    ClassroomToMultiWidget* other = Enter(6202, true);
    ASSERT_TRUE(Met(chooser, other));
    Received<CoursewareImgResponse> pictures(&BackendServer::SigReqCoursewareImgRet);

    chooser->OnCourseId(QStringLiteral("../x"));
    chooser->OnCourseId(QString::fromStdString(courseware_));
    ASSERT_TRUE(WaitUntil(
        [&] { return other->CurrentCoursewareId() == courseware_ && other->PageImageLoaded(); }, 8000));
    EXPECT_EQ(other->PageCount(), kPages);
    EXPECT_EQ(other->CurrentPage(), 0);
    EXPECT_TRUE(other->PagePicker()->isEnabled());
    EXPECT_EQ(PictureOf(pictures), "page_1.png");
    EXPECT_EQ(chooser->CurrentCoursewareId(), courseware_);
}

TEST_F(MultiCoursewarePagesTest, MembersFollowEachOthersPagesAndRefuseOnesOutOfRange)
{
    ClassroomToMultiWidget* turner = nullptr;
    ClassroomToMultiWidget* follower = nullptr;
    ASSERT_NO_FATAL_FAILURE(TwoOnFirstPage(&turner, &follower));
    PaintArea* seen = follower->Board(0);

    // A stroke on page 0, then page 1: the follower turns too, and the
    // turner's page-1 message carries no stroke.
    Draw(turner, 20);
    ASSERT_TRUE(WaitUntil([&] { return seen->GetLastOtherDraw() != nullptr; }, 8000));
    turner->OnBtnPageDown();
    ASSERT_TRUE(WaitUntil([&] { return follower->CurrentPage() == 1; }, 8000));
    EXPECT_TRUE(follower->PageImageLoaded());
    EXPECT_TRUE(follower->PageUpButton()->isEnabled());

    // Back on page 0, the message carries page 0's stroke.
    turner->OnBtnPageUp();
    ASSERT_TRUE(WaitUntil([&] { return follower->CurrentPage() == 0; }, 8000));
    ASSERT_NE(seen->GetLastOtherDraw(), nullptr);
    EXPECT_EQ(seen->GetLastOtherDraw()->GetPoints().size(),
              turner->StoredPageStrokes(0).front()->GetPoints().size());

    // Pages a member names that the courseware lacks: the strokes come,
    // the page stays.
    auto stroke = std::make_shared<PaintStroke>();
    stroke->SetPoints({QPoint(1, 2), QPoint(30, 40)});
    const QString strokes = StrokeListText(StrokeItemList({stroke}));
    for (int page : {kPages, -1, 1 << 30}) {
        SCOPED_TRACE(page);
        seen->ClearAllDraw();
        const std::string payload =
            JsonToCompactText(QJsonObject{{"pageNum", page},
                                          {"courseId", QString::fromStdString(courseware_)},
                                          {"drawData", strokes}})
                .toStdString();
        SendEnvelope(turner->SignallingApi(), kChannel,
                     MultiBoardMessage{"10", payload, "", "page_up_message"});
        ASSERT_TRUE(WaitUntil([&] { return seen->GetLastOtherDraw() != nullptr; }, 8000));
        EXPECT_EQ(follower->CurrentPage(), 0);
        EXPECT_TRUE(follower->PageImageLoaded());
    }
}

TEST_F(MultiCoursewarePagesTest, APeersPageTurnKeepsTheOwnStrokesOfThePageLeft)
{
    ClassroomToMultiWidget* a = nullptr;
    ClassroomToMultiWidget* b = nullptr;
    ASSERT_NO_FATAL_FAILURE(TwoOnFirstPage(&a, &b));
    PaintArea* board = a->Board(0);
    a->PagePicker()->setCurrentIndex(2);
    ASSERT_TRUE(WaitUntil([&] { return b->CurrentPage() == 2; }, 8000));

    // A draws on page 2, B turns to page 3: A follows, without its stroke.
    Draw(a, 20);
    const std::vector<PaintStrokePtr> own = board->GetSelfDraws();
    ASSERT_EQ(own.size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return b->Board(0)->GetLastOtherDraw() != nullptr; }, 8000));
    b->OnBtnPageDown();
    ASSERT_TRUE(WaitUntil([&] { return a->CurrentPage() == 3; }, 8000));
    EXPECT_TRUE(board->GetSelfDraws().empty()) << "page 2's stroke is not drawn over page 3";
    EXPECT_EQ(a->StoredPageStrokes(2), own);

    // A comes back to page 2 by itself: its stroke is there, and goes with
    // the page to B.
    a->OnBtnPageUp();
    EXPECT_EQ(board->GetSelfDraws(), own);
    ASSERT_TRUE(WaitUntil([&] { return b->CurrentPage() == 2; }, 8000));
    ASSERT_NE(b->Board(0)->GetLastOtherDraw(), nullptr);
    EXPECT_EQ(b->Board(0)->GetLastOtherDraw()->GetPoints().size(), own.front()->GetPoints().size());

    // B brings A to page 3 and back to page 2: A's stroke is shown again,
    // and a stroke drawn then is kept with it.
    b->OnBtnPageDown();
    ASSERT_TRUE(WaitUntil([&] { return a->CurrentPage() == 3; }, 8000));
    b->OnBtnPageUp();
    ASSERT_TRUE(WaitUntil([&] { return a->CurrentPage() == 2; }, 8000));
    EXPECT_EQ(board->GetSelfDraws(), own);
    Draw(a, 60);
    a->OnBtnPageDown();
    EXPECT_EQ(a->StoredPageStrokes(2).size(), 2u);
    a->OnBtnPageUp();
    EXPECT_EQ(board->GetSelfDraws().size(), 2u);
}

TEST_F(MultiCoursewarePagesTest, APageTurnArrivingWhileAPictureIsFetchedPutsTheOwnStrokesBackOnce)
{
    ClassroomToMultiWidget* window = Enter(6201, false);
    window->ParseClassRoomInfo(BoardState(0));
    ASSERT_EQ(window->CurrentPage(), 0);
    PaintArea* board = window->Board(0);
    window->PagePicker()->setCurrentIndex(2);
    Draw(window, 20);
    const std::vector<PaintStrokePtr> own = board->GetSelfDraws();
    ASSERT_EQ(own.size(), 1u);
    window->PagePicker()->setCurrentIndex(0);
    ASSERT_TRUE(board->GetSelfDraws().empty());

    const auto turn = [&](int page) {
        const std::string payload =
            JsonToCompactText(QJsonObject{{"pageNum", page},
                                          {"courseId", QString::fromStdString(courseware_)},
                                          {"drawData", StrokeListText(QVariantList())}})
                .toStdString();
        return MultiBoardEnvelope(MultiBoardMessage{"10", payload, "", "page_up_message"});
    };
    // The lesson's teacher turns to page 1 and at once to page 2: the second
    // turn is
    // read inside the loop that fetches page 1's picture (not fetched yet).
    bool first_read = false;
    bool second_inside_first = false;
    const std::string second = turn(2);
    QTimer::singleShot(0, window, [&] {
        second_inside_first = !first_read;
        window->ParseChannelMessage(second.data(), second.size(), kLessonTeacher);
    });
    const std::string first = turn(1);
    window->ParseChannelMessage(first.data(), first.size(), kLessonTeacher);
    first_read = true;
    ASSERT_TRUE(second_inside_first) << "page 1's picture came without a loop of its own";
    EXPECT_EQ(window->CurrentPage(), 2);
    const std::vector<PaintStrokePtr> shown = board->GetSelfDraws();
    ASSERT_EQ(shown.size(), 1u) << "page 2's own stroke is on the board more than once";
    EXPECT_EQ(shown.front(), own.front());
}

TEST_F(MultiCoursewarePagesTest, APeersClearClearsTheOwnStrokesOfThePageForGood)
{
    ClassroomToMultiWidget* a = nullptr;
    ClassroomToMultiWidget* b = nullptr;
    ASSERT_NO_FATAL_FAILURE(TwoOnFirstPage(&a, &b));
    PaintArea* board = a->Board(0);

    // A's stroke on page 0 is kept when A turns, and back on the board on
    // its return; then B clears.
    Draw(a, 20);
    a->OnBtnPageDown();
    ASSERT_TRUE(WaitUntil([&] { return b->CurrentPage() == 1; }, 8000));
    a->OnBtnPageUp();
    ASSERT_TRUE(WaitUntil([&] { return b->CurrentPage() == 0; }, 8000));
    ASSERT_EQ(board->GetSelfDraws().size(), 1u);
    b->ClearButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return board->GetSelfDraws().empty(); }, 8000));

    // The page stays cleared, whoever turns away and back.
    b->OnBtnPageDown();
    ASSERT_TRUE(WaitUntil([&] { return a->CurrentPage() == 1; }, 8000));
    a->OnBtnPageUp();
    EXPECT_TRUE(board->GetSelfDraws().empty());
    EXPECT_TRUE(a->StoredPageStrokes(0).empty());
}

}  // namespace
}  // namespace velqo::test
