// The board-record replay window: one stored time step per tick from the
// first stored row's time to the newest, every row read as a multi-member
// board message on the window's own board.
#include "mirolan/legacy/play_draw_record_widget.h"

#include "libbedrock/board_message_dao.h"
#include "mirolan/board/paint_area.h"
#include "mirolan/board/paint_widget.h"
#include "mirolan/legacy/multi_board_codec.h"
#include "mirolan/legacy/multi_board_sender.h"
#include "tests/mirolan/board/board_images.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QVariant>

#include <string>
#include <vector>

namespace velqo {
namespace {

// Rows are inserted in the order given, which need not be the order of their timestamps; the
// window's starting point depends on that difference.
struct Row {
    int64_t timestamp;
    std::string data;
    int data_size = -1;  // the text's length unless given
};

// One straight red stroke. From (10,10) to (60,10) the points become "10,10|60,10|", each point
// ending in a bar. The board size equals the window's 800 by 600, so the tests can look for ink at
// the same coordinates.
std::string StrokeEnvelope(QPoint from, QPoint to)
{
    QJsonObject stroke{
        {"color", "(200,0,0)"},
        {"lineWidth", "4"},
        {"drawMode", "01"},
        {"boardWidth", 800},
        {"boardHeight", 600},
        {"points", QStringLiteral("%1,%2|%3,%4|").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y())}};
    // The stroke travels as JSON text inside the envelope, not as a nested object, hence the
    // compact conversion first.
    return MultiBoardEnvelope(MultiBoardMessage{"01", JsonToCompactText(stroke).toStdString(), "", ""});
}

// As StrokeEnvelope, but the caller picks the code. The tests use "14" for board state and "10"
// for a page.
std::string RecordEnvelope(const std::string& code, const QJsonObject& payload)
{
    return MultiBoardEnvelope(MultiBoardMessage{code, JsonToCompactText(payload).toStdString(), "", ""});
}

class PlayDrawRecordWidgetTest : public ::testing::Test {
protected:
    // A board file holding rows, in this storage order, written on a
    // connection of the test's own.
    QString BoardFile(const std::vector<Row>& rows, const QString& folder = "replay")
    {
        // Tests that need two files at once must pass different folder names, because the file
        // name is fixed.
        const QString path = test::TestEnvironment::MakeFolder(folder) + "/board.data";
        {
            // The inner block destroys the query and the handle before removeDatabase below; Qt
            // warns that a connection is still in use if any copy is left.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "replay-fixture");
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(
                query.exec("CREATE TABLE board_message (data_size INT, msg_type VARCHAR, "
                           "timestamp INTEGER, data VARCHAR)"));
            for (const Row& row : rows) {
                query.prepare("INSERT INTO board_message VALUES(?, ?, ?, ?)");
                // A size given by the test may disagree with the text on purpose, to imitate a
                // stored length that is too long or too short.
                query.addBindValue(row.data_size < 0 ? static_cast<int>(row.data.size()) : row.data_size);
                // The column holds "01" even for board state and page rows, and those still take
                // effect, so replay goes by the code inside the envelope.
                query.addBindValue("01");
                // The explicit qlonglong fixes the QVariant type; int64_t may be a plain long, for
                // which QVariant has no unambiguous constructor.
                query.addBindValue(QVariant::fromValue<qlonglong>(row.timestamp));
                query.addBindValue(QString::fromStdString(row.data));
                EXPECT_TRUE(query.exec());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("replay-fixture");
        return path;
    }

    // Gives a reference to the board's own image and not a copy, so it has to be fetched from a
    // board that is still alive.
    static QImage& Layer(PaintArea* board) { return *board->GetPaintWidget()->GetLayer(); }
};

TEST_F(PlayDrawRecordWidgetTest, PlaysOneStoredTimeStepPerTickAndStopsAfterTheNewest)
{
    const QString file = BoardFile({{100, StrokeEnvelope({10, 10}, {60, 10})},
                                    {100, StrokeEnvelope({10, 100}, {60, 100})},
                                    {101, StrokeEnvelope({10, 200}, {60, 200})},
                                    {103, StrokeEnvelope({10, 300}, {60, 300})}});
    PlayDrawRecordWidget window(nullptr, file);
    EXPECT_EQ(window.BoardFile(), file);
    // The false argument looks the connection up without opening it.
    EXPECT_EQ(QSqlDatabase::database(window.StoreConnection(), false).databaseName(), file);
    EXPECT_TRUE(window.IsPlaying());
    EXPECT_EQ(window.TickInterval(), 1000);
    EXPECT_EQ(window.size(), QSize(800, 600));

    PaintArea* board = window.CurrentBoard();
    EXPECT_EQ(board->GetBoardId(), "board0");
    std::vector<size_t> rows;
    for (int tick = 0; tick < 4; ++tick) {
        // Ticks are called by hand. The window's own timer needs an event loop and a full second,
        // so it does not add ticks of its own.
        window.OnTimerTask();
        rows.push_back(window.LastTickRows());
        EXPECT_TRUE(window.IsPlaying());
    }
    // The ticks stand at times 100, 101, 102 and 103. The two rows of 100 play together, and 102
    // has none, yet still takes up a tick.
    EXPECT_EQ(rows, (std::vector<size_t>{2, 1, 0, 1}));
    for (int y : {10, 100, 200, 300})
        EXPECT_TRUE(test::InkNear(Layer(board), QPoint(35, y))) << y;
    EXPECT_FALSE(test::InkNear(Layer(board), QPoint(35, 400), 3));

    // The fifth tick stands at 104, past the newest row at 103, and ends the replay. A tick after
    // that must not move the cursor.
    window.OnTimerTask();
    EXPECT_FALSE(window.IsPlaying());
    const int64_t cursor = window.Cursor();
    window.OnTimerTask();
    EXPECT_EQ(window.Cursor(), cursor);
}

TEST_F(PlayDrawRecordWidgetTest, TwoWindowsOpenAtOnceShowTheirOwnRecords)
{
    const QString first = BoardFile({{100, StrokeEnvelope({10, 10}, {60, 10})}}, "replay-first");
    const QString second = BoardFile({{200, StrokeEnvelope({10, 300}, {60, 300})}}, "replay-second");
    PlayDrawRecordWidget one(nullptr, first);
    PlayDrawRecordWidget two(nullptr, second);
    // Qt keeps connections by name, and adding a name again replaces the earlier connection, so a
    // shared name would make one window read the other's file.
    EXPECT_NE(one.StoreConnection(), two.StoreConnection());
    EXPECT_EQ(QSqlDatabase::database(one.StoreConnection(), false).databaseName(), first);
    EXPECT_EQ(QSqlDatabase::database(two.StoreConnection(), false).databaseName(), second);
    EXPECT_EQ(one.Cursor(), 100);
    EXPECT_EQ(two.Cursor(), 200);
    // The windows may finish on different rounds; ticking one that has already finished does
    // nothing.
    while (one.IsPlaying() || two.IsPlaying()) {
        one.OnTimerTask();
        two.OnTimerTask();
    }
    EXPECT_TRUE(test::InkNear(Layer(one.CurrentBoard()), QPoint(35, 10)));
    // Each board is also checked for the other's stroke, which would show up if the records were
    // mixed.
    EXPECT_FALSE(test::InkNear(Layer(one.CurrentBoard()), QPoint(35, 300), 3));
    EXPECT_TRUE(test::InkNear(Layer(two.CurrentBoard()), QPoint(35, 300)));
    EXPECT_FALSE(test::InkNear(Layer(two.CurrentBoard()), QPoint(35, 10), 3));
}

TEST_F(PlayDrawRecordWidgetTest, StartsAtTheFirstStoredRowNotTheEarliest)
{
    const QString file = BoardFile({{105, StrokeEnvelope({10, 10}, {60, 10})},
                                    {100, StrokeEnvelope({10, 100}, {60, 100})},
                                    {106, StrokeEnvelope({10, 200}, {60, 200})}});
    PlayDrawRecordWidget window(nullptr, file);
    // The first row in storage order gives the start, so the row at 100 lies behind the cursor and
    // is never played.
    EXPECT_EQ(window.Cursor(), 105);
    while (window.IsPlaying())
        window.OnTimerTask();
    // The ticks at 105 and 106 play and advance; the one at 107 finds nothing newer, stops and
    // leaves the cursor there.
    EXPECT_EQ(window.Cursor(), 107);
    EXPECT_TRUE(test::InkNear(Layer(window.CurrentBoard()), QPoint(35, 200)));
    EXPECT_FALSE(test::InkNear(Layer(window.CurrentBoard()), QPoint(35, 100), 3));
}

TEST_F(PlayDrawRecordWidgetTest, AnEmptyOrMissingStoreStaysFinished)
{
    // The first file has the table but no rows. The second lies in folders that do not exist, and
    // SQLite does not create folders, so it cannot be opened.
    for (const QString& file :
         {BoardFile({}), test::TestEnvironment::MakeFolder("replay-none") + "/missing/folder/board.data"}) {
        PlayDrawRecordWidget window(nullptr, file);
        EXPECT_FALSE(window.IsPlaying());
        window.OnTimerTask();
        EXPECT_FALSE(window.IsPlaying());
        EXPECT_EQ(window.LastTickRows(), 0u);
        EXPECT_TRUE(test::IsBlank(Layer(window.CurrentBoard())));
    }
    EXPECT_TRUE(PlayDrawRecordWidget::DefaultBoardFile().endsWith("/record/board_message.data"));
}

TEST_F(PlayDrawRecordWidgetTest, BoardStateAndPageRowsSwitchClearAndDraw)
{
    QJsonObject board1{{"boardId", "board1"},
                       {"boardWidth", "800"},
                       {"boardHeight", "600"},
                       {"drawData", StrokeListText({})}};
    // Unlike board1, this state opens a document, so the window is expected to ask for the list of
    // "cw-7" and to remember page 2 until then.
    QJsonObject document{{"boardId", "board0"},           {"boardWidth", "800"},    {"boardHeight", "600"},
                         {"openDocFlag", true},           {"coursewareId", "cw-7"}, {"pageNum", "2"},
                         {"drawData", StrokeListText({})}};
    QJsonObject page{{"pageNum", 1},
                     {"courseId", "cw-7"},
                     {"drawData", StrokeListText({R"j({"color":"(0,0,200)","drawMode":"01","lineWidth":4,)j"
                                                  R"("points":"100,500|200,500|"})"})}};
    // Timestamps 1 to 7 put one row on each tick, so every effect can be checked by itself. Row 6
    // claims far more bytes than it has; row 7 keeps only its first 20, too few for a whole
    // envelope.
    const QString file = BoardFile({{1, StrokeEnvelope({10, 10}, {60, 10})},
                                    {2, RecordEnvelope("14", board1)},
                                    {3, RecordEnvelope("14", document)},
                                    {4, RecordEnvelope("10", page)},
                                    {5, "not an envelope"},
                                    {6, StrokeEnvelope({10, 50}, {60, 50}), 100000},
                                    {7, StrokeEnvelope({10, 80}, {60, 80}), 20}});
    PlayDrawRecordWidget window(nullptr, file);
    std::vector<std::string> lists;
    // Set before the first tick, because the row at time 3 makes the request.
    window.SetCoursewareListRequest([&](const std::string& id) { lists.push_back(id); });
    PaintArea* board0 = window.Board(0);

    window.OnTimerTask();
    EXPECT_TRUE(test::InkNear(Layer(board0), QPoint(35, 10)));
    // "board1" is neither "board0" nor "whiteboard": the board drawn on
    // stays, the stack shows index 1.
    window.OnTimerTask();
    EXPECT_EQ(window.CurrentBoard(), board0);
    EXPECT_EQ(window.BoardStack()->currentIndex(), 1);
    window.OnTimerTask();
    EXPECT_EQ(window.CurrentBoard(), board0);
    EXPECT_EQ(window.BoardStack()->currentIndex(), 0);
    EXPECT_EQ(lists, std::vector<std::string>{"cw-7"});
    EXPECT_EQ(window.Reader().state().pending_page, 2);

    // The page clears the board and draws its strokes; no page image.
    window.OnTimerTask();
    // The stroke of the first row has to be gone, while (150,500), the middle of the page's own
    // stroke, has ink.
    EXPECT_FALSE(test::InkNear(Layer(board0), QPoint(35, 10), 3));
    EXPECT_TRUE(test::InkNear(Layer(board0), QPoint(150, 500)));

    // Unreadable rows and stored lengths beyond the text are survived; a
    // row cut short by its stored length is dropped.
    for (int tick = 0; tick < 3; ++tick)
        window.OnTimerTask();
    EXPECT_TRUE(test::InkNear(Layer(board0), QPoint(35, 50)));
    EXPECT_FALSE(test::InkNear(Layer(board0), QPoint(35, 80), 3));

    // "whiteboard" makes "board1" the board drawn on while the stack shows 0.
    window.OnBoradSwitchInit("whiteboard");
    EXPECT_EQ(window.CurrentBoard(), window.Board(1));
    EXPECT_EQ(window.BoardStack()->currentIndex(), 0);
}

}  // namespace
}  // namespace velqo
