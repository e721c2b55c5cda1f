// The multi-member board message format: its codecs, its eleven senders and
// its reader, without a window around them.
#include "mirolan/board/peer_stroke_limits.h"
#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/legacy/multi_board_codec.h"
#include "mirolan/legacy/multi_board_reader.h"
#include "mirolan/legacy/multi_board_sender.h"
#include "tests/mediacall/log_capture.h"
#include "tests/mirolan/legacy/multi_board_fakes.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <string>
#include <vector>

namespace velqo {
namespace {

using test::FakeMultiWindow;

// Checks the board messages as text and as effects, without a network. Codec tests compare exact
// strings; sender tests read what a FakeMultiWindow has kept in sent; reader tests feed envelopes
// in and look at the window's calls, the board's last received stroke and the reader's state. Some
// tests join the two halves by passing a sender's message through MultiBoardEnvelope to a reader
// on a second window. The reader keeps its scale, sizes and document state from one message to the
// next, so the order of messages within a test matters.
PaintStrokePtr Stroke(const std::string& mode, std::vector<QPoint> points, QColor colour = Qt::red,
                      int width = 4, const QString& text = QString())
{
    auto stroke = std::make_shared<PaintStroke>();
    PaintContext context;
    context.pen = QPen(colour, width);
    context.draw_mode = mode;
    stroke->SetContext(context);
    stroke->SetPoints(std::move(points));
    stroke->SetText(text);
    return stroke;
}

// Text that is no JSON object gives an empty object, so the checks on its values fail rather than
// the parse.
QJsonObject Object(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// The identifier "id" is a filler: it does not become part of the envelope text.
std::string Envelope(const std::string& code, const std::string& param, const std::string& scaling = "")
{
    return MultiBoardEnvelope(MultiBoardMessage{code, param, scaling, "id"});
}

// QJsonObject keeps its keys sorted, so the order in which a test lists them does not matter.
std::string Compact(const QJsonObject& object)
{
    return JsonToCompactText(object).toStdString();
}

// As the lesson's teacher sends it.
void Apply(MultiBoardReader& reader, const std::string& envelope)
{
    reader.ParseChannelMessage(envelope.data(), envelope.size(), kRoleTeacher);
}

TEST(MultiBoardCodec, ColourTextRoundTripAndOddColourText)
{
    // The alpha of 7 is not written, so colours read back are opaque.
    EXPECT_EQ(PenColorToText(QPen(QColor(12, 34, 56, 7))), QStringLiteral("(12,34,56)"));
    EXPECT_EQ(TextToColor("(12,34,56)"), QColor(12, 34, 56, 255));

    struct Case {
        const char* text;
        QColor colour;
    };
    // Colour text peers did not write as specified still gives a colour.
    const Case cases[] = {
        {"", QColor(0, 0, 0)},
        {"(", QColor(0, 0, 0)},
        {"(7", QColor(7, 0, 0)},
        {"(1,2)", QColor(1, 2, 2)},
        {"(a,b,c)", QColor(0, 0, 0)},
        {"(300,-5,7)", QColor(255, 0, 7)},
        {"(99999999999999,1,1)", QColor(255, 1, 1)},
        {"(1,2,3,4)", QColor(1, 2, 4)},
    };
    // The cases fix the fallbacks: "(1,2,3,4)" takes blue from the last number, 4, and "(1,2)"
    // uses 2 for both green and blue. What is not a number counts as 0, and 300 and -5 are held to
    // 255 and 0.
    for (const Case& c : cases) {
        EXPECT_EQ(TextToColor(c.text), c.colour) << c.text;
        EXPECT_EQ(TextToColor(c.text).alpha(), 255) << c.text;
    }
}

TEST(MultiBoardCodec, PointTextAndRectangleText)
{
    const std::vector<QPoint> three = {{1, 2}, {3, 4}, {-5, 6}};
    struct Case {
        const char* mode;
        std::vector<QPoint> points;
        const char* text;
    };
    // Modes "01" and "07" write the whole path, while "03" and "31" write just the two ends, so
    // the middle point 3,4 is dropped. A single point therefore gives "1,2|" in mode "01" but
    // nothing in mode "03", which needs two.
    const Case cases[] = {
        {"01", three, "1,2|3,4|-5,6|"},
        {"07", three, "1,2|3,4|-5,6|"},
        {"03", three, "1,2|-5,6|"},
        {"31", three, "1,2|-5,6|"},
        {"03", {{1, 2}}, ""},
        {"01", {{1, 2}}, "1,2|"},
        {"01", {}, ""},
        {"02", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointsToText(c.mode, c.points), QString::fromLatin1(c.text)) << c.mode;

    // The text holds two corners, not a size, cut towards zero: 1.9 + 10.5 = 12.4 gives 12, and
    // -2.7 + 3.2 = 0.5 gives 0.
    EXPECT_EQ(RectToText(QRectF(1.9, -2.7, 10.5, 3.2)), QStringLiteral("1,-2|12,0|"));
    // Values beyond int are held at plus or minus 2147483647 before the conversion, which would
    // otherwise be undefined.
    EXPECT_EQ(RectToText(QRectF(0, 0, 1e300, -1e300)), QStringLiteral("0,0|2147483647,-2147483647|"));
}

TEST(MultiBoardCodec, StrokeListsAreIndentedArraysOfCompactStrokeTexts)
{
    // Senders use this same text as drawData when there is nothing to draw.
    EXPECT_EQ(StrokeListText(QVariantList()), QStringLiteral("[\n]\n"));

    // Three strokes give two items. Mode "05" adds the size and text keys, and lineWidth is a
    // number here, although a stroke message writes it as text.
    const QVariantList items = StrokeItemList({Stroke("01", {{1, 2}, {3, 4}}, QColor(1, 2, 3), 5),
                                               Stroke("03", {}),  // without points: left out
                                               Stroke("05", {{0, 0}, {9, 9}}, Qt::black, 2, "板书")});
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toString(),
              QStringLiteral(R"j({"color":"(1,2,3)","drawMode":"01","lineWidth":5,"points":"1,2|3,4|"})j"));
    EXPECT_EQ(items[1].toString(), QStringLiteral(R"j({"color":"(0,0,0)","drawMode":"05","lineWidth":2,)j"
                                                  R"("points":"0,0|9,9|","size":"21","text":"板书"})"));
    const QString list = StrokeListText(items);
    EXPECT_TRUE(list.startsWith(QStringLiteral("[\n    \"{")));
    // Array entries are strings that hold JSON, not objects, so a reader has to parse twice: first
    // the list, then each entry.
    EXPECT_EQ(QJsonDocument::fromJson(list.toUtf8()).array().at(1).toString(), items[1].toString());
}

TEST(MultiBoardReader, ScaledPointsFollowTheSenderBoard)
{
    FakeMultiWindow window(1000, 750);
    MultiBoardReader reader(&window);
    std::string text = "400,300|";
    // The point taken is also removed from text, which is how a caller walks through a list.
    EXPECT_EQ(reader.TakeScaledPoint(text), QPoint(400, 300));  // 1.0 before any stroke message
    EXPECT_TRUE(text.empty());

    reader.ParseDrawMessage(R"({"boardWidth":800,"boardHeight":600,"drawMode":"01","points":"400,300|"})");
    // 1000 / 800 = 1.25, so 400,300 becomes 500,375 below.
    EXPECT_FLOAT_EQ(reader.state().scale_x, 1.25f);
    EXPECT_EQ(reader.state().sender_width, 800);
    ASSERT_NE(window.board.GetLastOtherDraw(), nullptr);
    EXPECT_EQ(window.board.GetLastOtherDraw()->GetPoints(), (std::vector<QPoint>{{500, 375}}));

    // In float, truncated: 3 × 1.365 = 4.095.
    FakeMultiWindow wide(1365, 750);
    MultiBoardReader wide_reader(&wide);
    // Sent only to set the scale: 1.365 across and 1.0 down, so -3 stays -3. Empty points add no
    // stroke.
    wide_reader.ParseDrawMessage(R"({"boardWidth":1000,"boardHeight":750,"drawMode":"01","points":""})");
    text = "3,-3|";
    EXPECT_EQ(wide_reader.TakeScaledPoint(text), QPoint(4, -3));
}

TEST(MultiBoardReader, HostilePointTextsEndAndNeverDivideByZero)
{
    FakeMultiWindow window(1000, 750);
    MultiBoardReader reader(&window);
    // Sender sizes of 0 (absent, written as text, or a real 0) scale by 1.
    for (const char* payload : {R"({"drawMode":"01","points":"1,1|"})",
                                R"({"boardWidth":"800","boardHeight":"600","drawMode":"01","points":"1,1|"})",
                                R"({"boardWidth":0,"boardHeight":-600,"drawMode":"01","points":"1,1|"})"}) {
        reader.ParseDrawMessage(payload);
        EXPECT_FLOAT_EQ(reader.state().scale_x, 1.0f) << payload;
        // The third payload has a height of -600, so a negative size must fall back to 1 just as 0
        // does.
        EXPECT_FLOAT_EQ(reader.state().scale_y, 1.0f) << payload;
    }

    struct Case {
        const char* text;
        std::vector<QPoint> points;  // what a stroke message makes of it
    };
    // Items without a comma are skipped, so "5|6|,7|" leaves one point. In an item with a comma, a
    // part that is missing, no number or too large for int counts as 0, giving 0,7 there. A number
    // that does fit int is held to the board's bounds instead.
    const Case cases[] = {
        {"1,2", {{1, 2}}},  // no closing "|": the rest is the item
        {"|||", {}},
        {",,|", {{0, 0}}},
        {"abc", {}},
        {"1,2|3", {{1, 2}}},
        {"5|6|,7|", {{0, 7}}},
        {"|1,2|", {{1, 2}}},
        {"x,y|1,2|", {{0, 0}, {1, 2}}},
        {"99999999999,1|", {{0, 1}}},
        {"2147483647,-2147483647|", {{kMaxPeerCoordinate, -kMaxPeerCoordinate}}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        for (int guard = 0; !text.empty(); ++guard) {
            // A call that removed nothing from the text would loop forever; 10 is more than the
            // items in the longest case.
            ASSERT_LT(guard, 10) << c.text;
            reader.TakeScaledPoint(text);
        }
        // Removes the stroke of the case before, which could otherwise be taken for this one's
        // result.
        window.board.ClearAllDraw();
        QJsonObject payload{{"drawMode", "01"}, {"points", c.text}};
        reader.ParseDrawMessage(Compact(payload));
        const PaintStrokePtr stroke = window.board.GetLastOtherDraw();
        // Text that yields no point, such as "|||", still makes a stroke with an empty list. Only
        // an empty points text makes none.
        ASSERT_NE(stroke, nullptr) << c.text;
        EXPECT_EQ(stroke->GetPoints(), c.points) << c.text;
    }

    // A tiny sender board blows points up only to the board's bounds.
    reader.ParseDrawMessage(
        R"({"boardWidth":1,"boardHeight":1,"drawMode":"01","points":"2000000000,-90000|"})");
    // The scale is 1000 by 750 here, so both coordinates would land far outside and must stop at
    // the limit, with their sign kept.
    EXPECT_EQ(window.board.GetLastOtherDraw()->GetPoints(),
              (std::vector<QPoint>{{kMaxPeerCoordinate, -kMaxPeerCoordinate}}));
}

TEST(MultiBoardReader, StrokeMessagesBecomeReceivedStrokesWithinBounds)
{
    FakeMultiWindow window(800, 600);
    MultiBoardReader reader(&window);
    // The width comes as text, the form the stroke sender writes. The board sizes equal the
    // window's, so the points stay as they are.
    QJsonObject stroke{{"color", "(12,34,56)"}, {"lineWidth", "3"},        {"drawMode", "05"},
                       {"boardWidth", 800},     {"boardHeight", 600},      {"size", "21"},
                       {"text", "你好"},        {"points", "10,20|30,40|"}};
    Apply(reader, Envelope("01", Compact(stroke)));
    EXPECT_EQ(window.calls, QStringList{"other"});
    PaintStrokePtr got = window.board.GetLastOtherDraw();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->context.pen.color(), QColor(12, 34, 56));
    EXPECT_EQ(got->context.pen.width(), 3);
    EXPECT_EQ(got->context.draw_mode, "05");
    EXPECT_EQ(got->GetText(), QStringLiteral("你好"));
    EXPECT_EQ(got->context.font, PaintContext().font);  // "size" is not used
    EXPECT_EQ(got->GetPoints(), (std::vector<QPoint>{{10, 20}, {30, 40}}));

    // A peer's width is held within the board's pen widths, as a number too.
    stroke["lineWidth"] = 100000;
    stroke["drawMode"] = "01";
    Apply(reader, Envelope("01", Compact(stroke)));
    EXPECT_EQ(window.board.GetLastOtherDraw()->context.pen.width(), kMaxPeerPenWidth);
    // Negative and written as text: it is read as a number first and then raised to the minimum.
    stroke["lineWidth"] = "-4";
    Apply(reader, Envelope("01", Compact(stroke)));
    EXPECT_EQ(window.board.GetLastOtherDraw()->context.pen.width(), kMinPeerPenWidth);

    // Empty points make no stroke, but the redraw is asked for all the same.
    window.board.ClearAllDraw();
    window.calls.clear();
    stroke["points"] = "";
    Apply(reader, Envelope("01", Compact(stroke)));
    EXPECT_EQ(window.board.GetLastOtherDraw(), nullptr);
    EXPECT_EQ(window.calls, QStringList{"other"});
}

TEST(MultiBoardReader, IgnoredAndUnreadableMessagesChangeNothing)
{
    FakeMultiWindow window(800, 600);
    MultiBoardReader reader(&window);
    // Codes "00", "05", "11", "12" and "13" are ones the senders do produce, yet the reader takes
    // no action on them. "09" and "10" normally act and are ignored here for their empty
    // parameter; the rest have an unknown code, a wrong shape or no code.
    const std::vector<std::string> envelopes = {
        Envelope("00", ""),
        Envelope("05", R"({"text":"x","rect":"1,1|2,2|"})"),
        Envelope("11", "3", "4"),
        Envelope("12", R"({"boardWidth":"1","boardHeight":"1","boardId":"board1"})"),
        Envelope("13", "anything"),
        Envelope("09", ""),
        Envelope("10", ""),
        Envelope("99", "{}"),
        R"(["01","{}"])",
        "no json at all",
        R"({"methodparam":"{}"})",
        "",
    };
    // One reader takes the whole list, so a change made by any of these envelopes would still show
    // in the checks at the end.
    for (const std::string& envelope : envelopes)
        Apply(reader, envelope);
    // A null pointer with a size of 5 must be turned away before a byte is read.
    reader.ParseChannelMessage(nullptr, 5, kRoleTeacher);
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(", ").toStdString();
    EXPECT_EQ(window.board.GetLastOtherDraw(), nullptr);
    // The "12" envelope names a 1 by 1 board; had it been applied, the scale would be 800.
    EXPECT_FLOAT_EQ(reader.state().scale_x, 1.0f);
    EXPECT_TRUE(reader.state().courseware_id.empty());
}

// Who may send what: the board codes act for a drawing member (a student
// here) and for the board record, never for a parent or an account that
// is not a member; the lesson window's controls act for nobody. Refusals
// are logged, one line in twenty.
TEST(MultiBoardReader, EachCodeActsOnlyForTheRolesItsRowNames)
{
    const QJsonObject stroke{{"drawMode", "01"}, {"boardWidth", 800},  {"boardHeight", 600},
                             {"lineWidth", 2},   {"color", "(1,2,3)"}, {"points", "1,1|20,20|"}};
    const QJsonObject state{{"boardId", "board1"}, {"boardWidth", "800"}, {"boardHeight", "600"}};
    // drawData is present but holds no strokes, which is enough for the page to be shown. Without
    // the key it would not be.
    const QJsonObject page{{"pageNum", 2}, {"drawData", StrokeListText({})}};
    struct Case {
        std::string envelope;
        QStringList acted;  // as a student or the record
    };
    const Case board_codes[] = {
        {Envelope("01", Compact(stroke)), {"other"}},
        {Envelope("08", ""), {"clear"}},
        {Envelope("09", "cw-1"), {"list cw-1"}},
        {Envelope("10", Compact(page)), {"leave", "clear", "page 2", "turned"}},
        {Envelope("14", Compact(state)), {"switch board1", "redraw"}},
    };
    for (const Case& c : board_codes) {
        // The cast gives the braced list a single element type, which the loop needs.
        for (int role :
             {kRoleStudent, static_cast<int>(MultiBoardReader::kFromRecord), kRoleParent, kRoleUnknown}) {
            SCOPED_TRACE(c.envelope + " as role " + std::to_string(role));
            // A new window and reader for each role, so that calls and state left by one role
            // cannot count for the next.
            FakeMultiWindow window(800, 600);
            MultiBoardReader reader(&window);
            reader.ParseChannelMessage(c.envelope.data(), c.envelope.size(), role);
            const bool may = role == kRoleStudent || role == MultiBoardReader::kFromRecord;
            EXPECT_EQ(window.calls, may ? c.acted : QStringList());
        }
    }
    // The lesson window's controls, from a student's account, over twenty
    // times.
    FakeMultiWindow window(800, 600);
    MultiBoardReader reader(&window);
    test::LogCapture log;
    // Three rounds of nine codes make 27 refusals, enough to pass the one-in-twenty limit on log
    // lines.
    for (int round = 0; round < 3; ++round) {
        for (const char* code : {"15", "16", "18", "21", "24", "27", "100", "101", "IM"}) {
            const std::string envelope = Envelope(code, R"({"delayTime":240,"uid":"200"})");
            reader.ParseChannelMessage(envelope.data(), envelope.size(), kRoleStudent);
        }
    }
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(", ").toStdString();
    // Without a line in the log, the loop below would check nothing and still pass.
    ASSERT_FALSE(log.Lines().empty());
    for (const std::string& line : log.Lines())
        EXPECT_NE(line.find("from role 1 ignored"), std::string::npos) << line;
}

TEST(MultiBoardReader, CoursewareIdsFromPeersMustBeOneSafeFolderName)
{
    FakeMultiWindow window(800, 600);
    MultiBoardReader reader(&window);
    // A good identifier comes first, so the checks below can tell a kept value from one that was
    // never set.
    Apply(reader, Envelope("09", "cw-5d2a"));
    EXPECT_EQ(reader.state().courseware_id, "cw-5d2a");
    EXPECT_EQ(window.calls, QStringList{"list cw-5d2a"});

    window.calls.clear();
    for (const char* bad : {"..", "../../etc", "a/b", "c:\\x", "a\\b"}) {
        Apply(reader, Envelope("09", bad));
        // The same bad names arrive by the second route, the board state. The whole document part
        // must then be dropped: page 3 and the open flag are not taken over either.
        QJsonObject info{{"boardId", "board0"}, {"boardWidth", "800"}, {"boardHeight", "600"},
                         {"openDocFlag", true}, {"coursewareId", bad}, {"pageNum", "3"},
                         {"drawData", "[\n]\n"}};
        Apply(reader, Envelope("14", Compact(info)));
    }
    EXPECT_EQ(reader.state().courseware_id, "cw-5d2a");
    EXPECT_FALSE(reader.state().remote_open);
    EXPECT_EQ(reader.state().pending_page, 0);
    // Only "list" is looked for, since the board state may still cause its switch and redraw
    // calls.
    EXPECT_FALSE(window.calls.join(",").contains("list")) << window.calls.join(", ").toStdString();
}

TEST(MultiBoardReader, BoardStateSwitchesAndAppliesStrokesAtTheLastScale)
{
    FakeMultiWindow window(1000, 750);
    MultiBoardReader reader(&window);
    // 1000 / 500 sets the scale to 2, which the board states below must leave alone.
    reader.ParseDrawMessage(R"({"boardWidth":500,"boardHeight":375,"drawMode":"01","points":""})");
    window.board.ClearAllDraw();

    // An item without points still makes a stroke; items that are no
    // stroke text are skipped.
    const QString without_points = StrokeListText(
        {R"j({"color":"(1,2,3)","drawMode":"03","lineWidth":4,"points":""})j", 17, "not a stroke"});
    // Sizes and page number are text in a board state. drawData holds one usable stroke followed
    // by two entries to skip.
    QJsonObject info{{"boardId", "board0"},    {"boardWidth", "640"},       {"boardHeight", "480"},
                     {"openDocFlag", true},    {"coursewareId", "cw-1"},    {"pageNum", "4"},
                     {"WhiteBoardWidth", "1"}, {"drawData", without_points}};
    Apply(reader, Envelope("14", Compact(info)));
    EXPECT_EQ(window.calls, (QStringList{"switch board0", "list cw-1", "redraw"}));
    EXPECT_EQ(reader.state().sender_width, 640);
    EXPECT_EQ(reader.state().sender_height, 480);
    // From the new width of 640 it would be 1.5625.
    EXPECT_FLOAT_EQ(reader.state().scale_x, 2.0f);  // not recomputed here
    EXPECT_TRUE(reader.state().doc_open);
    EXPECT_TRUE(reader.state().remote_open);
    EXPECT_EQ(reader.state().pending_page, 4);
    EXPECT_EQ(reader.state().courseware_id, "cw-1");
    PaintStrokePtr last = window.board.GetLastOtherDraw();
    // In a stroke message, empty points would make no stroke; in a list, the entry counts without
    // them.
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->context.draw_mode, "03");
    EXPECT_TRUE(last->GetPoints().empty());
    window.calls.clear();

    // Another board: switched and drawn at the scale of the last stroke
    // message, the document left as it was, the open flag cleared.
    const QString with_points =
        StrokeListText({R"j({"color":"(1,2,3)","drawMode":"01","lineWidth":4,"points":"10,10|20,-20|"})j"});
    // Has none of the document keys. doc_open then reads as false, while remote_open, pending_page
    // and courseware_id keep what the first state set.
    QJsonObject other{
        {"boardId", "board1"}, {"boardWidth", "320"}, {"boardHeight", "240"}, {"drawData", with_points}};
    Apply(reader, Envelope("14", Compact(other)));
    EXPECT_EQ(window.calls, (QStringList{"switch board1", "redraw"}));
    EXPECT_FALSE(reader.state().doc_open);
    EXPECT_TRUE(reader.state().remote_open);
    EXPECT_EQ(reader.state().pending_page, 4);
    EXPECT_EQ(reader.state().courseware_id, "cw-1");
    last = window.board.GetLastOtherDraw();
    ASSERT_NE(last, nullptr);
    // At scale 2, 20,-20 becomes 40,-40. The 320 by 240 of this message would have given 3.125.
    EXPECT_EQ(last->GetPoints(), (std::vector<QPoint>{{20, 20}, {40, -40}}));
    EXPECT_EQ(last->context.pen.color(), QColor(1, 2, 3));
}

TEST(MultiBoardReader, PageMessagesClearThenDrawThenShowThePage)
{
    FakeMultiWindow window(800, 600);
    MultiBoardReader reader(&window);
    // A received stroke already on the board, for the page message to clear away.
    window.board.AddOtherDraw(Stroke("01", {{1, 1}, {2, 2}}));
    QJsonObject page{
        {"pageNum", 2},
        {"courseId", "ignored"},
        {"drawData", StrokeListText(StrokeItemList({Stroke("02", {{5, 5}, {6, 6}, {70, 80}})}))}};
    Apply(reader, Envelope("10", Compact(page)));
    // The window hears of leaving before the clear, while the old strokes are still on the board,
    // and of the turn last.
    EXPECT_EQ(window.calls, (QStringList{"leave", "clear", "page 2", "turned"}));
    ASSERT_NE(window.board.GetLastOtherDraw(), nullptr);
    // The stroke is there after the clear, so strokes must be added after it. Mode "02" sends only
    // the ends, so 6,6 is missing.
    EXPECT_EQ(window.board.GetLastOtherDraw()->GetPoints(), (std::vector<QPoint>{{5, 5}, {70, 80}}));

    // Without strokes the page is cleared and not shown. A clear is no
    // page turn.
    window.calls.clear();
    // No drawData key at all, unlike a list without entries, for which the page is still shown.
    Apply(reader, Envelope("10", R"({"pageNum":3})"));
    EXPECT_EQ(window.calls, (QStringList{"leave", "clear", "turned"}));
    window.calls.clear();
    Apply(reader, Envelope("08", ""));
    EXPECT_EQ(window.calls, QStringList{"clear"});
}

TEST(MultiBoardSender, TheSimpleMessagesAndTheirIdentifiers)
{
    FakeMultiWindow window(800, 600, "board1");
    MultiBoardSender sender(&window);
    sender.NoitfyFinishClass();
    sender.SendClearDraw();
    sender.SendOpenDoc("cw-9");
    sender.SendCloseDoc(3, -4);
    sender.SendCode13("note");
    sender.SendBoardSize();
    struct Expected {
        const char* code;
        const char* param;
        const char* scaling;
        const char* id;
    };
    // Codes "11", "12" and "13" share one identifier, so it cannot tell the kinds of message
    // apart; methodtype does. Closing a document puts its first number in the parameter and its
    // second in scaling.
    const Expected expected[] = {
        {"00", "", "", "finish_class_message"},
        {"08", "", "", "clear_draw_message"},
        {"09", "cw-9", "", "open_doc_message"},
        {"11", "3", "-4", "close_doc_message"},
        {"13", "note", "", "close_doc_message"},
        {"12", R"({"boardHeight":"600","boardId":"board1","boardWidth":"800"})", "", "close_doc_message"},
    };
    // Must stop the test on a mismatch, as the loop indexes expected by the position in sent.
    ASSERT_EQ(window.sent.size(), std::size(expected));
    for (size_t i = 0; i < window.sent.size(); ++i) {
        EXPECT_EQ(window.sent[i].methodtype, expected[i].code);
        EXPECT_EQ(window.sent[i].methodparam, expected[i].param);
        EXPECT_EQ(window.sent[i].scaling, expected[i].scaling);
        EXPECT_EQ(window.sent[i].message_id, expected[i].id);
    }
    // The code comes before the parameter, whereas a QJsonObject would sort them the other way.
    // The identifier is not in the text.
    EXPECT_EQ(MultiBoardEnvelope(window.sent[3]), R"({"methodtype":"11","methodparam":"3","scaling":"-4"})");
}

TEST(MultiBoardSender, StrokeMessagesCarryTheWindowsPenAndReachAnotherBoardScaled)
{
    FakeMultiWindow sender_window(800, 600);
    MultiBoardSender sender(&sender_window);
    sender.OnNoitfyDrawShape();
    sender.OnNotifyPenBoardDraw();
    EXPECT_TRUE(sender_window.sent.empty());  // no stroke yet

    // The stroke's own pen is not what goes: the window's pen and mode do.
    sender_window.board.AddSelfDraw(Stroke("01", {{1, 2}, {3, 4}, {-5, 6}}, Qt::green, 9));
    // The window's mode also decides which points go: as "03", the three-point stroke is cut to
    // its ends, 1,2 and -5,6.
    sender_window.context.draw_mode = "03";
    sender.OnNoitfyDrawShape();
    ASSERT_EQ(sender_window.sent.size(), 1u);
    // A copy, because the next message sent may move the elements of sent and leave a reference
    // dangling.
    const MultiBoardMessage message = sender_window.sent[0];
    EXPECT_EQ(message.methodtype, "01");
    EXPECT_EQ(message.message_id, "NoitfyDrawPoints");
    EXPECT_EQ(message.methodparam, R"j({"boardHeight":600,"boardWidth":800,"color":"(12,34,56)",)j"
                                   R"("drawMode":"03","lineWidth":"3","points":"1,2|-5,6|"})");

    sender_window.context.draw_mode = "05";
    // OnNotifyPenBoardDraw takes its stroke from the received ones: the text sent is this
    // stroke's, while the board's own stroke has none.
    sender_window.board.AddOtherDraw(Stroke("05", {{8, 8}, {40, 20}}, Qt::blue, 2, "字"));
    sender.OnNotifyPenBoardDraw();
    const QJsonObject text = Object(sender_window.sent.back().methodparam);
    EXPECT_EQ(text.value("size").toString(), QStringLiteral("21"));
    EXPECT_EQ(text.value("text").toString(), QStringLiteral("字"));

    FakeMultiWindow receiver(1000, 750);
    MultiBoardReader reader(&receiver);
    const std::string envelope = MultiBoardEnvelope(message);
    Apply(reader, envelope);
    ASSERT_NE(receiver.board.GetLastOtherDraw(), nullptr);
    // At scale 1.25, 1,2 becomes 1.25,2.5 and -5,6 becomes -6.25,7.5; both are cut towards zero.
    EXPECT_EQ(receiver.board.GetLastOtherDraw()->GetPoints(), (std::vector<QPoint>{{1, 2}, {-6, 7}}));
    EXPECT_EQ(receiver.board.GetLastOtherDraw()->context.draw_mode, "03");
}

TEST(MultiBoardSender, TextPageAndBoardStateMessages)
{
    FakeMultiWindow window(800, 600);
    MultiBoardSender sender(&window);
    // The far corner is 10.7 + 100.5 = 111.2 and 20.2 + 30.9 = 51.1, written as 111,51.
    sender.SendTextDraw(QStringLiteral("板书"), QRectF(10.7, 20.2, 100.5, 30.9));
    EXPECT_EQ(window.sent.back().methodparam,
              R"j({"boardHeight":600,"boardWidth":800,"color":"(12,34,56)","drawMode":"01",)j"
              R"("rect":"10,20|111,51|","size":"21","text":"板书"})");
    EXPECT_EQ(window.sent.back().methodtype, "05");

    // A page that is not stored sends an empty list.
    window.pages[1] = {Stroke("01", {{1, 1}, {2, 2}}), Stroke("01", {})};
    sender.SendPageDrawData(1, "cw-2");
    sender.SendPageDrawData(7, "cw-2");
    // Index 0 is the text message above, so the stored page is at 1 and the missing one at 2.
    QJsonObject page = Object(window.sent[1].methodparam);
    EXPECT_EQ(window.sent[1].message_id, "page_up_message");
    EXPECT_EQ(page.value("pageNum").toInt(), 1);
    EXPECT_EQ(page.value("courseId").toString(), QStringLiteral("cw-2"));
    // Two strokes were stored, but the one without points is left out of the list.
    EXPECT_EQ(QJsonDocument::fromJson(page.value("drawData").toString().toUtf8()).array().size(), 1);
    EXPECT_EQ(Object(window.sent[2].methodparam).value("drawData").toString(), QStringLiteral("[\n]\n"));

    // Board state of "board0": closed, then open; other boards carry none of
    // the document keys.
    sender.NoitfyClassRoomInfo();
    // Sizes are text here and numbers in stroke messages. A closed document sends its flag only,
    // without identifier or page.
    EXPECT_EQ(window.sent.back().methodparam,
              "{\"boardHeight\":\"600\",\"boardId\":\"board0\",\"boardWidth\":\"800\","
              "\"drawData\":\"[\\n]\\n\",\"openDocFlag\":false}");
    window.doc_open = true;
    window.courseware = "cw-3";
    window.page = 5;
    window.board.AddSelfDraw(Stroke("04", {{1, 1}, {9, 9}}));
    sender.NoitfyClassRoomInfo();
    QJsonObject info = Object(window.sent.back().methodparam);
    // keys() comes back sorted, so this comparison fixes the set of keys and not the order they
    // were added in.
    EXPECT_EQ(info.keys(), (QStringList{"WhiteBoardHeight", "WhiteBoardWidth", "boardHeight", "boardId",
                                        "boardWidth", "coursewareId", "drawData", "openDocFlag", "pageNum"}));
    EXPECT_EQ(info.value("WhiteBoardWidth").toString(), QStringLiteral("1200"));
    // The page number is text in a board state but a number in a page message.
    EXPECT_EQ(info.value("pageNum").toString(), QStringLiteral("5"));
    EXPECT_TRUE(info.value("openDocFlag").toBool());

    // The document is still open, so it is the board's identifier alone that removes the document
    // keys.
    window.board.SetBoardId("board1");
    sender.NoitfyClassRoomInfo();
    info = Object(window.sent.back().methodparam);
    EXPECT_EQ(info.keys(), (QStringList{"boardHeight", "boardId", "boardWidth", "drawData"}));
    EXPECT_EQ(window.sent.back().message_id, "close_doc_message");

    // The state reaches a reader: its strokes land on the reader's board.
    FakeMultiWindow receiver(800, 600);
    MultiBoardReader reader(&receiver);
    Apply(reader, MultiBoardEnvelope(window.sent.back()));
    // The sender's own stroke arrives among the receiver's received strokes. No stroke message
    // came first, so the scale is still 1.
    ASSERT_NE(receiver.board.GetLastOtherDraw(), nullptr);
    EXPECT_EQ(receiver.board.GetLastOtherDraw()->context.draw_mode, "04");
}

}  // namespace
}  // namespace velqo
