// The presenter's board against a scripted peer: strokes both ways, the
// courseware and whiteboard sequences, the page-image windows and what a
// peer's page numbers may do.
#include "mirolan/backend/backend_server.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_stroke.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/classroom/protocol/coursewares_manager.h"
#include "mirolan/classroom/protocol/prase_msg_manager.h"
#include "mirolan/classroom/wire/stroke_wire.h"
#include "mirolan/constants/message_codes.h"
#include "tests/mirolan/classroom/lesson/classroom_presenter_fixture.h"
#include "tests/support/http_stub.h"

#include "libuiparts/shared_toast.h"
#include "libuiparts/transient_message.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonArray>
#include <QLabel>

#include <climits>
#include <tuple>

namespace velqo::presenter_test {
namespace {

using Window = std::tuple<std::string, int, int>;

QByteArray PngBytes()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A red pen stroke on the whiteboard of a 1024 x 800 board.
QJsonObject PenStroke(const QString& points)
{
    return QJsonObject{{"drawMode", "01"},         {"points", points},   {"color", "(255,0,0)"},
                       {"lineWidth", 3},           {"boardWidth", 1024}, {"boardHeight", 800},
                       {"courseId", "whiteboard"}, {"page", 0},          {"time", 5}};
}

QJsonObject Payload(const ClassroomMessage& message)
{
    QJsonObject object;
    ParsePayloadObject(message.methodparam, &object);
    return object;
}

class ClassroomBoardTest : public ClassroomPresenterTest {
protected:
    // A courseware of the user's list with pages page images served by the
    // stub; the list holds it alone, or beside those listed before.
    std::string AddUsersCourseware(int pages, bool keep_listed = false)
    {
        const std::string id = "cw44-" + std::to_string(++serial_);
        test::HttpReply png;
        png.body = PngBytes();
        stub_.SetDefault(png);
        Courseware courseware;
        courseware.coursewareUuid = id;
        courseware.coursewareName = "二次函数.pdf";
        courseware.pageNum = static_cast<uint32_t>(pages);
        for (int page = 0; page < pages; ++page) {
            CoursewareImage image;
            image.coursewareUuid = id;
            image.coursewareImageUuid = id + "-" + std::to_string(page);
            image.imageUrl =
                stub_.Url(QString("/%1/page_%2.png").arg(QString::fromStdString(id)).arg(page + 1))
                    .toStdString();
            image.imageName = "page_" + std::to_string(page + 1) + ".png";
            image.width = 1200;
            image.height = 900;
            courseware.coursewareImages.push_back(image);
        }
        CoursewareListResponse list;
        if (keep_listed)
            UserManager::GetInstance()->GetCoursewareList(list.data);
        list.data.push_back(courseware);
        UserManager::GetInstance()->SetCoursewareList(list);
        return id;
    }

    // The page-image windows the presenter asks for.
    void RecordWindows()
    {
        QObject::connect(
            presenter_.data(), &ClassroomPresenter::SigPreLoadPerchImage, presenter_.data(),
            [this](std::string id, int start, int end) { windows_.emplace_back(id, start, end); });
    }

    test::HttpStub stub_;
    std::vector<Window> windows_;
    inline static int serial_ = 0;
};

TEST_F(ClassroomBoardTest, StrokesCrossInTheTeachersBoardSpaceWithTheirTextIntact)
{
    StartLesson(kStudent, kRoleStudent);
    WaitOnline(kStudent);
    auto teacher = Peer(kTeacher, true);
    WaitOnline(kTeacher);

    // The teacher's board is 1280 x 1000, the student's 1024 x 800.
    ASSERT_EQ(model_->GetBoardWidth(), 1024);
    Say(*teacher, kTeacher, CODE_BOARD_SYNC,
        QJsonObject{{"version", "2.0"},
                    {"coursewareId", "whiteboard"},
                    {"pageNum", 0},
                    {"boardWidth", 1280},
                    {"boardHeight", 1000},
                    {"drawData", ""}});
    ASSERT_TRUE(test::WaitUntil([&] { return model_->GetPeerBoardWidth() == 1280; }, 5000));
    EXPECT_FLOAT_EQ(model_->GetScaleX(), 0.8f);

    // A text drawn here, after the mouse release.
    const QString text = QStringLiteral("你好，老师！\"引号\" \\ 和表情😀");
    auto stroke = std::make_shared<PaintStroke>();
    stroke->context.draw_mode = CODE_TEXT;
    stroke->context.font.setPixelSize(20);
    stroke->SetText(text);
    stroke->points = {QPoint(400, 320), QPoint(480, 400)};
    stroke->point_times = {model_->GetStartMs() + 10, model_->GetStartMs() + 20};
    presenter_->SendDrawItem(stroke);
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*teacher, kStudent).contains("01"); }, 5000));
    const auto sent = Messages(*teacher, kStudent);
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject drawn = Payload(sent.front());
    EXPECT_EQ(drawn.value("drawMode").toString(), "05") << "the draw mode travels inside the payload";
    EXPECT_EQ(drawn.value("text").toString(), text);
    EXPECT_EQ(drawn.value("points").toString(), "500,400,10|600,500,20|")
        << "400 / 0.8 is 500 in float (499 in double)";
    EXPECT_EQ(drawn.value("boardWidth").toInt(), 1280);
    EXPECT_EQ(drawn.value("size").toInt(), 25);

    // The teacher's pen stroke lands on this board in its own space.
    Say(*teacher, kTeacher, CODE_DRAW,
        QJsonObject{{"drawMode", "01"},
                    {"points", "500,400,1|600,500,2|"},
                    {"color", "(255,0,0)"},
                    {"lineWidth", 3},
                    {"boardWidth", 1280},
                    {"boardHeight", 1000},
                    {"courseId", "whiteboard"},
                    {"page", 0},
                    {"time", 5}});
    PaintArea* board = view_->GetPaintArea();
    ASSERT_TRUE(test::WaitUntil([&] { return board->GetLastOtherDraw() != nullptr; }, 5000));
    EXPECT_EQ(board->GetLastOtherDraw()->GetPoints(),
              (std::vector<QPoint>{QPoint(400, 320), QPoint(480, 400)}));
}

// Messages reach the window without the signalling thread waiting for it:
// a flood still arrives whole and in the order it was sent.
TEST_F(ClassroomBoardTest, AFloodOfStrokesArrivesWholeAndInOrder)
{
    StartLesson(kStudent, kRoleStudent);
    WaitOnline(kStudent);
    auto teacher = Peer(kTeacher, true);
    WaitOnline(kTeacher);
    PaintArea* board = view_->GetPaintArea();
    std::vector<int> arrived;
    QObject::connect(presenter_->GetParser(), &PraseMsgManager::SigOtherDraw, board, [&] {
        if (const PaintStrokePtr stroke = board->GetLastOtherDraw())
            arrived.push_back(stroke->GetPoints().front().x());
    });

    constexpr int kStrokes = 1000;
    for (int i = 0; i < kStrokes; ++i) {
        const int x = 10 + i;
        Say(*teacher, kTeacher, CODE_DRAW, PenStroke(QString("%1,40,1|%1,60,2|").arg(x)));
    }
    ASSERT_TRUE(test::WaitUntil([&] { return int(arrived.size()) >= kStrokes; }, 30000)) << arrived.size();
    std::vector<int> sent(kStrokes);
    for (int i = 0; i < kStrokes; ++i)
        sent[size_t(i)] = 10 + i;
    EXPECT_EQ(arrived, sent);
    EXPECT_EQ(board->GetLastOtherDraw()->GetPoints(),
              (std::vector<QPoint>{QPoint(1009, 40), QPoint(1009, 60)}));
}

// A peer's stroke is drawn by the time its message is handled, not after
// whatever else waits for the window.
TEST_F(ClassroomBoardTest, APeersStrokeIsDrawnBeforeTheWindowsOtherEvents)
{
    StartLesson(kStudent, kRoleStudent);
    WaitOnline(kStudent);
    auto teacher = Peer(kTeacher, true);
    WaitOnline(kTeacher);
    view_->show();
    PaintWidget* paper = view_->GetPaintArea()->GetPaintWidget();
    ASSERT_TRUE(test::WaitUntil([&] { return paper->isVisible(); }, 5000));
    int paints = 0;
    struct PaintCount : QObject {
        int* count;
        explicit PaintCount(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } watch(&paints);
    paper->installEventFilter(&watch);
    QCoreApplication::processEvents();
    const int before = paints;

    ClassroomMessage message;
    message.methodtype = CODE_DRAW;
    message.methodparam = PayloadText(PenStroke("100,40,1|160,60,2|"));
    presenter_->OnMessageChannelReceive(QString::fromStdString(test::kLessonChannel),
                                        QString::number(kTeacher), kTeacher,
                                        QString::fromStdString(WriteEnvelope(message)));
    ASSERT_NE(view_->GetPaintArea()->GetLastOtherDraw(), nullptr);
    EXPECT_GT(paints, before) << "painted without a return to the event loop";
    paper->removeEventFilter(&watch);
}

TEST_F(ClassroomBoardTest, CoursewareOpenPageTurnsAndBoardTabsSendTheirSequences)
{
    const std::string id = AddUsersCourseware(40);
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    RecordWindows();
    presenter_->SetSpeaker(true);
    auto student = Peer(kStudent, true);
    WaitOnline(kStudent);
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() >= 3; }, 5000));
    const int before = Codes(*student).size();
    auto since = [&] { return Codes(*student).mid(before); };

    presenter_->OpenCourseware(QString::fromStdString(id));
    ASSERT_TRUE(test::WaitUntil([&] { return since().size() >= 3; }, 5000));
    EXPECT_EQ(since(), (QStringList{"08", "09", "14"}));
    EXPECT_EQ(Messages(*student)[static_cast<size_t>(before) + 1].methodparam, id);
    EXPECT_EQ(windows_, (std::vector<Window>{{id, 0, 15}}));
    EXPECT_EQ(view_->thumbnails.value(id).size(), 15) << "placeholders until the images arrive";
    EXPECT_EQ(view_->courseware_items,
              (QList<QPair<QString, QString>>{{QString::fromStdString(id), "二次函数.pdf"}}));
    // The window's images arrive from the server; page 0 goes on the board.
    ASSERT_TRUE(test::WaitUntil([&] { return view_->page_images.size() == 15; }, 10000));
    ASSERT_TRUE(test::WaitUntil([&] { return !view_->shown_images.isEmpty(); }, 5000));
    EXPECT_EQ(view_->shown_images.first(), view_->page_images.value(0));
    EXPECT_TRUE(QFileInfo(view_->page_images.value(14)).isFile());
    EXPECT_TRUE(ClassroomPresenter::IsCourseImageCached(id, 14));
    EXPECT_FALSE(ClassroomPresenter::IsCourseImageCached(id, 15)) << "past the first window";

    // The page bar's last thumbnail fetches the next window; courseware
    // pages send "10" alone.
    presenter_->ShowPage(14);
    presenter_->ShowPage(15);
    ASSERT_TRUE(test::WaitUntil([&] { return since().size() >= 5; }, 5000));
    EXPECT_EQ(since().mid(3), (QStringList{"10", "10"}));
    EXPECT_EQ(windows_, (std::vector<Window>{{id, 0, 15}, {id, 15, 30}}));
    EXPECT_EQ(view_->thumbnails.value(id).size(), 30);

    // To a whiteboard tab and back: "14" always follows "08".
    presenter_->OpenWhiteBoard(0);
    presenter_->ChangePage(id, 2);
    ASSERT_TRUE(test::WaitUntil([&] { return since().size() >= 9; }, 5000));
    EXPECT_EQ(since().mid(5), (QStringList{"08", "14", "08", "14"}));
    EXPECT_EQ(CoursewaresManager::GetInstance()->GetCurrentPageOf(id), 2);

    // Closing the last whiteboard tab returns to the chosen courseware;
    // clearing the board tells the others.
    presenter_->OpenWhiteBoard(0);
    presenter_->SwitchWhiteBoard(0);
    presenter_->SendClearScreen();
    ASSERT_TRUE(test::WaitUntil([&] { return since().size() >= 13; }, 5000));
    EXPECT_EQ(since().mid(9), (QStringList{"08", "14", "14", "08"}));
    ASSERT_NE(CoursewaresManager::GetInstance()->GetCurrent(), nullptr);
    EXPECT_EQ(CoursewaresManager::GetInstance()->GetCurrent()->GetId(), id);

    // Reopening it, or choosing it while another speaks, sends nothing.
    model_->SetSpeaker(kTeacher, false);
    model_->SetSpeaker(kStudent, true);
    presenter_->OpenCourseware(QString::fromStdString(id));
    presenter_->SelectCourseware(QString::fromStdString(id));
    EXPECT_FALSE(test::WaitUntil([&] { return since().size() > 13; }, 300));

    // A page image that arrives reaches the thumbnails until the presenter
    // lets go of the replies.
    auto arrive = [&](int page) {
        CoursewareImgResponse reply;
        reply.data.courseware_id = id;
        reply.data.coursewareUrl =
            stub_.Url(QString("/%1/page_%2.png").arg(QString::fromStdString(id)).arg(page + 1)).toStdString();
        reply.data.coursewarePath = "/nowhere/page.png";
        emit BackendServer::GetInstance()->SigReqCoursewareImgRet(reply);
    };
    arrive(38);
    EXPECT_EQ(view_->page_images.value(38), "/nowhere/page.png");
    presenter_->DisconnectCourseImageReply();
    arrive(39);
    EXPECT_FALSE(view_->page_images.contains(39));
}

// The teacher enters again; the student who stayed hands over both open
// coursewares and shows page 2 of the second. The teacher noticing the
// student while the hand-over runs (its presence late) hands nothing of the
// half-received board back: both coursewares are listed, once each, and
// the shown page's thumbnail is the one selected.
TEST_F(ClassroomBoardTest, CoursewaresHandedOverComeBackWholeWithTheShownPageSelected)
{
    const std::string first = AddUsersCourseware(3, true);
    const std::string second = AddUsersCourseware(3, true);
    StartLesson(kTeacher, kRoleTeacher);
    // The backend's page list of a courseware a peer names, as its reply
    // reaches the presenter.
    presenter_->GetParser()->SetImageListRequest([](const std::string& id) {
        Courseware listed;
        UserManager::GetInstance()->GetCourseware(id, listed);
        CoursewareImgListResponse reply;
        reply.data = listed.coursewareImages;
        emit BackendServer::GetInstance()->SigReqCoursewareImgListRet(reply);
    });
    WaitOnline(kTeacher);
    presenter_->SetSpeaker(true);
    auto student = Peer(kStudent, true);
    WaitOnline(kStudent);
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).contains("14"); }, 5000));
    ASSERT_TRUE(model_->IsAwaitingBoard());
    const int before = Codes(*student).size();

    Say(*student, kStudent, CODE_OPEN_DOC, first);
    ASSERT_TRUE(test::WaitUntil([&] { return view_->courseware_items.size() == 1; }, 5000));
    presenter_->OnUserJoin(QString::number(kStudent), kStudent);
    Say(*student, kStudent, CODE_OPEN_DOC, second);
    const auto page_of = [](const std::string& id, int page) {
        return QJsonObject{
            {"time", 2},          {"pageNum", page},    {"courseId", QString::fromStdString(id)},
            {"boardWidth", 1024}, {"boardHeight", 800}, {"boardId", ""},
            {"drawData", "[]"}};
    };
    Say(*student, kStudent, CODE_PAGE_TURN, page_of(first, 0));
    Say(*student, kStudent, CODE_BOARD_SYNC,
        QJsonObject{{"time", 3},
                    {"boardWidth", "1024"},
                    {"boardHeight", "800"},
                    {"authDraw", false},
                    {"version", "2.0"},
                    {"boardId", "board0"},
                    {"coursewareId", QString::fromStdString(second)},
                    {"pageNum", "1"},
                    {"drawData", "[]"}});
    ASSERT_TRUE(test::WaitUntil([&] { return !model_->IsAwaitingBoard(); }, 5000));

    QStringList listed;
    for (const auto& item : view_->courseware_items)
        listed << item.first;
    EXPECT_EQ(listed, (QStringList{QString::fromStdString(first), QString::fromStdString(second)}));
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    EXPECT_TRUE(boards->Contains(first));
    EXPECT_TRUE(boards->Contains(second));
    ASSERT_NE(boards->GetCurrent(), nullptr);
    EXPECT_EQ(boards->GetCurrent()->GetId(), second);
    EXPECT_EQ(boards->GetCurrent()->GetCurrentPage(), 1);
    for (const QString& code : Codes(*student).mid(before))
        EXPECT_TRUE(code != "08" && code != "09" && code != "10" && code != "14")
            << "the teacher sent " << code.toStdString() << " during the hand-over";
    const QPair<QString, int> shown{QString::fromStdString(second), 1};
    EXPECT_TRUE(test::WaitUntil(
        [&] { return !view_->selected_pages.isEmpty() && view_->selected_pages.last() == shown; }, 10000))
        << "the shown page's thumbnail";
}

// A courseware without page images (an upload the backend could not turn
// into pages) does not open: the teacher is told, the board keeps its ink,
// and the "14" that follows "08" and "09" puts the others back on the same
// board with that ink.
TEST_F(ClassroomBoardTest, ACoursewareWithoutPagesIsNotOpenedAndTheBoardComesBack)
{
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    presenter_->SetSpeaker(true);
    auto student = Peer(kStudent, true);
    WaitOnline(kStudent);
    // The board handed to the newcomer ("26", "14", "26") comes first: the
    // join may be reported after the student's first stroke has arrived.
    ASSERT_TRUE(test::WaitUntil([&] { return Codes(*student).size() >= 3; }, 5000));
    presenter_->SendDrawAuth(true);
    Say(*student, kStudent, CODE_DRAW, PenStroke("100,100,1|300,200,2|"));
    PaintArea* board = view_->GetPaintArea();
    ASSERT_TRUE(test::WaitUntil([&] { return board->HasDraws(); }, 5000));
    const std::string id = AddUsersCourseware(0);
    const int before = Codes(*student).size();
    auto since = [&] { return Codes(*student).mid(before); };

    presenter_->OpenCourseware(QString::fromStdString(id));
    ASSERT_TRUE(test::WaitUntil([&] { return since().size() >= 3; }, 10000));
    EXPECT_EQ(since(), (QStringList{"08", "09", "14"}));
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    EXPECT_FALSE(boards->Contains(id));
    ASSERT_NE(boards->GetCurrent(), nullptr);
    EXPECT_EQ(boards->GetCurrent()->GetId(), CoursewaresManager::kWhiteBoardId);
    EXPECT_NE(boards->GetSelectedCoursewareId(), id);
    EXPECT_TRUE(board->HasDraws()) << "the whiteboard's ink is shown again";
    EXPECT_TRUE(view_->courseware_items.isEmpty());
    const QJsonObject state = Payload(Messages(*student).back());
    EXPECT_FALSE(state.value("openDocFlag").toBool());
    EXPECT_EQ(QJsonDocument::fromJson(state.value("drawData").toString().toUtf8()).array().size(), 1)
        << "the others get the ink back";
    bool told = false;
    for (QLabel* label : creatTransientMessage()->findChildren<QLabel*>())
        told = told || label->text() == QStringLiteral("该课件没有可显示的页面，未能打开");
    EXPECT_TRUE(told);
}

TEST_F(ClassroomBoardTest, AFourthBoardIsRefusedWithTheLimitTip)
{
    StartLesson(kTeacher, kRoleTeacher);
    auto student = Peer(kStudent, true);
    CoursewaresManager* boards = CoursewaresManager::GetInstance();
    presenter_->SetBoardSize(1, 1024, 800, false);
    presenter_->SetBoardSize(2, 1024, 800, false);
    ASSERT_EQ(boards->GetOpenCount(), 3);
    const std::string id = AddUsersCourseware(3);
    presenter_->OpenCourseware(QString::fromStdString(id));
    EXPECT_EQ(view_->limit_tips, 1);
    EXPECT_FALSE(boards->Contains(id));
    EXPECT_FALSE(test::WaitUntil([&] { return Codes(*student).contains("09"); }, 300));
}

TEST_F(ClassroomBoardTest, APeersPageNumbersAreBoundedBeforeTheyFetchOrReachTheView)
{
    const std::string id = AddUsersCourseware(40);
    StartLesson(kTeacher, kRoleTeacher);
    WaitOnline(kTeacher);
    RecordWindows();
    auto student = Peer(kStudent, true);
    WaitOnline(kStudent);
    presenter_->OpenCourseware(QString::fromStdString(id));
    ASSERT_EQ(windows_.size(), 1u);
    // A student turns pages only while drawing is granted.
    presenter_->SendDrawAuth(true);

    // The peer turns to pages: 13 is inside the first window, 14 fetches
    // pages 15 to 28, pages past the end fetch nothing.
    auto turn = [&](int page) {
        Say(*student, kStudent, CODE_PAGE_TURN,
            QJsonObject{{"courseId", QString::fromStdString(id)},
                        {"pageNum", page},
                        {"drawData", ""},
                        {"boardWidth", 1024},
                        {"boardHeight", 800}});
    };
    turn(INT_MAX);
    turn(40);
    turn(-5);
    turn(13);
    turn(14);
    ASSERT_TRUE(test::WaitUntil([&] { return windows_.size() >= 2; }, 5000));
    EXPECT_EQ(windows_, (std::vector<Window>{{id, 0, 15}, {id, 15, 29}}));
    EXPECT_EQ(CoursewaresManager::GetInstance()->GetCurrentPageOf(id), 14);

    // Board tabs a peer names are tabs of ours or nothing.
    for (const int tab : {-1, 3, INT_MAX, 2})
        presenter_->OnRemoveWhiteBoard(tab);
    EXPECT_EQ(view_->removed_boards, QList<int>{2});
}

}  // namespace
}  // namespace velqo::presenter_test
