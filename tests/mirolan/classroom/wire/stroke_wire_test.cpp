// Strokes on the wire: points and colour texts, the two stroke objects, the
// conversion between a student's and a teacher's board, and what a reader
// makes of text no client writes.
#include "mirolan/classroom/wire/stroke_wire.h"

#include "mirolan/board/peer_stroke_limits.h"
#include "mirolan/classroom/wire/classroom_message.h"
#include "mirolan/constants/message_codes.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace velqo {
namespace {

// Strokes built here are written with StrokeMessage or DrawDataText, read back with
// StrokeFromMessage or ReadDrawData, and compared with what went in. On the wire a point is
// "x,y,time|", its time counted from a start. A scale ties two boards together: the sender divides
// by it and the reader multiplies. MakeStroke supplies the red pen of width 3 that the expected
// texts and colours rely on. The later tests feed malformed, huge and very long input straight to
// the readers.
PaintStroke MakeStroke(const std::string& mode, std::vector<QPoint> points, std::vector<int64_t> times)
{
    PaintStroke stroke;
    stroke.context.draw_mode = mode;
    stroke.context.pen = QPen(QColor(255, 0, 0), 3);
    stroke.points = std::move(points);
    stroke.point_times = std::move(times);
    return stroke;
}

// A student's board 800 wide against the teacher's 1000: factor 0.8.
StrokeSendInfo StudentOf800()
{
    StrokeSendInfo student;
    student.student = true;
    student.board_width = 800;
    student.board_height = 600;
    student.peer_width = 1000;
    student.peer_height = 750;
    // Own size over peer size on each axis. Sending divides, so 400 goes out as 400 / 0.8 = 500,
    // and reading multiplies it back to 400.
    student.scale = {800.0f / 1000.0f, 600.0f / 750.0f};
    return student;
}

TEST(StrokeWire, PointsTextByDrawMode)
{
    const std::vector<QPoint> five = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    const std::vector<int64_t> times = {1001, 1002, 1003, 1004, 1005};
    struct Case {
        std::string mode;
        std::vector<QPoint> points;
        std::vector<int64_t> times;
        const char* text;
    };
    // Times are taken relative to the start of 1000, so 1005 is written as 5. Freehand and eraser
    // strokes keep every point, shapes and texts only the first and last, and a shape with a
    // single point gives nothing. Five points with two times give an empty text, whereas no times
    // at all is allowed.
    const Case cases[] = {
        {CODE_DRAW, {{10, 20}, {12, 25}}, {1005, 1040}, "10,20,5|12,25,40|"},
        {CODE_ERASER, five, times, "1,1,1|2,2,2|3,3,3|4,4,4|5,5,5|"},
        {CODE_RECTANGLE, five, times, "1,1,1|5,5,5|"},
        {CODE_TEXT, five, times, "1,1,1|5,5,5|"},
        {CODE_RECTANGLE, {{7, 7}}, {1001}, ""},
        {CODE_DRAW, five, {1001, 1002}, ""},
        {CODE_DRAW, {}, {}, ""},
        // Points set whole (a member's stroke) have no times: they go at
        // the start.
        {CODE_LINE, five, {}, "1,1,0|5,5,0|"},
        {CODE_DRAW, {{10, 20}, {12, 25}}, {}, "10,20,0|12,25,0|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPoints(c.mode, c.points, c.times, 1000), c.text) << c.mode;
}

TEST(StrokeWire, ColourTexts)
{
    EXPECT_EQ(FormatColor(QPen(QColor(255, 0, 0))), "(255,0,0)");
    // The alpha of 10 is not written; a colour that is read comes out opaque.
    EXPECT_EQ(FormatColor(QPen(QColor(0, 128, 255, 10))), "(0,128,255)");
    struct Case {
        const char* text;
        QColor color;
    };
    // Numbers are clamped to 0..255, also those too large for an int, and what is no number counts
    // as 0. With two numbers the second lands in blue and green stays 0.
    const Case cases[] = {
        {"(0,128,255)", QColor(0, 128, 255)},
        {"(300,-4,99999999999999)", QColor(255, 0, 255)},
        {"(1,2)", QColor(1, 0, 2)},
        {"", QColor(0, 0, 0)},
        {"red", QColor(0, 0, 0)},
        {",,,", QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        const QColor color = ParseColor(c.text);
        EXPECT_EQ(color, c.color) << c.text;
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(StrokeWire, StudentSendsInTheTeachersSpaceAndTheTeacherReadsItBack)
{
    StrokeSendInfo student = StudentOf800();
    student.start_ms = 1000;
    PaintStroke stroke = MakeStroke(CODE_DRAW, {{400, 300}, {80, 60}}, {1010, 1020});
    stroke.min_y = 60;
    stroke.max_y = 300;
    const QJsonObject sent =
        QJsonDocument::fromJson(QByteArray::fromStdString(StrokeMessage(stroke, student))).object();
    // 400 / 0.8 = 500 and 300 / 0.8 = 375; the time is 1010 - 1000 = 10.
    EXPECT_EQ(sent.value("points").toString(), "500,375,10|100,75,20|");
    // The board size sent is the teacher's, the space the points are now in. The student's own
    // size travels beside it as selfW and selfH, and yMin and yMax are scaled like the points: 60
    // / 0.8 = 75.
    EXPECT_EQ(sent.value("boardWidth").toInt(), 1000);
    EXPECT_EQ(sent.value("boardHeight").toInt(), 750);
    EXPECT_EQ(sent.value("selfW").toInt(), 800);
    EXPECT_EQ(sent.value("selfH").toInt(), 600);
    EXPECT_EQ(sent.value("yMin").toInt(), 75);
    EXPECT_EQ(sent.value("yMax").toInt(), 375);

    // The teacher's board is 1000 wide: factor 1, the points stay.
    const auto teacher_view = StrokeFromMessage(sent, {1.0f, 1.0f});
    ASSERT_TRUE(teacher_view);
    EXPECT_EQ(teacher_view->points, (std::vector<QPoint>{{500, 375}, {100, 75}}));
    EXPECT_EQ(teacher_view->context.pen.width(), 3);
    EXPECT_EQ(teacher_view->context.pen.color(), QColor(255, 0, 0));
    EXPECT_EQ(teacher_view->context.draw_mode, CODE_DRAW);

    // And a student reading the teacher's stroke scales it down again.
    const auto student_view = StrokeFromMessage(sent, student.scale);
    ASSERT_TRUE(student_view);
    EXPECT_EQ(student_view->points, (std::vector<QPoint>{{400, 300}, {80, 60}}));
}

// A stroke that went from a student to the teacher and came back in the
// teacher's page is the student's own stroke; a stroke that differs in
// what the wire carries is another.
TEST(StrokeWire, AStrokeThatTravelledIsRecognised)
{
    const StrokeSendInfo info = StudentOf800();
    const BoardScale student = info.scale;
    // Coordinates that do not divide evenly: 401 / 0.8 is 501.25, and whole pixels cannot carry
    // the fraction, so the stroke comes back slightly off. That is why the comparison needs a
    // tolerance.
    const PaintStroke own = MakeStroke(CODE_DRAW, {{401, 299}, {83, 61}, {17, 5}}, {1, 2, 3});
    // To the teacher (factor 1), into the teacher's page, back to the student.
    const auto at_teacher = StrokeFromMessage(
        QJsonDocument::fromJson(QByteArray::fromStdString(StrokeMessage(own, info))).object(), {1.0f, 1.0f});
    ASSERT_TRUE(at_teacher);
    const auto back = ReadDrawData(DrawDataText({at_teacher}, 0), student);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NE(back[0]->points, own.points) << "the round trip moves points by the scaling";
    EXPECT_TRUE(IsSameStroke(own, *back[0]));
    // The answer must not depend on which of the two strokes is the local one.
    EXPECT_TRUE(IsSameStroke(*back[0], own));

    // Four points, of which the wire keeps two, so a match must go by the ends and not by the
    // point count.
    const PaintStroke rectangle =
        MakeStroke(CODE_RECTANGLE, {{10, 10}, {30, 40}, {60, 70}, {90, 95}}, {1, 2, 3, 4});
    PaintStroke blue = own;
    blue.context.pen.setColor(Qt::blue);
    PaintStroke wide = own;
    wide.context.pen.setWidth(9);
    PaintStroke moved = own;
    // One pixel past the tolerance, on one axis of one point, is enough to make it another stroke.
    moved.points[1] += QPoint(kSameStrokeTolerance + 1, 0);
    PaintStroke shorter = own;
    shorter.points.pop_back();
    PaintStroke eraser = own;
    eraser.context.draw_mode = CODE_ERASER;
    PaintStroke filled = rectangle;
    filled.context.solid = true;
    PaintStroke texted = rectangle;
    texted.text = QStringLiteral("分数");
    struct Case {
        const char* what;
        // A reference will do, because own and rectangle outlive the table; the other stroke is
        // held by value since some are temporaries.
        const PaintStroke& base;
        PaintStroke other;
        bool same;
    };
    // The rectangle ends 2 pixels off on each axis still match, while an end 10 pixels off does
    // not.
    const Case cases[] = {
        {"another pen width: widths are scaled on the way", own, wide, true},
        {"another colour", own, blue, false},
        {"another mode", own, eraser, false},
        {"a point moved past the tolerance", own, moved, false},
        {"fewer points", own, shorter, false},
        {"a shape by its ends, as the wire keeps it", rectangle,
         MakeStroke(CODE_RECTANGLE, {{12, 8}, {88, 97}}, {}), true},
        {"a shape with another end", rectangle, MakeStroke(CODE_RECTANGLE, {{10, 10}, {80, 95}}, {}), false},
        {"a filled shape", rectangle, filled, false},
        {"a text", rectangle, texted, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameStroke(c.base, c.other), c.same) << c.what;
}

TEST(StrokeWire, TeacherStrokeMessageGolden)
{
    StrokeSendInfo teacher;
    teacher.elapsed_ms = 61000;
    teacher.start_ms = 1000;
    teacher.course_id = QStringLiteral("whiteboard");
    teacher.page = 2;
    teacher.board_width = 1000;
    teacher.board_height = 750;
    PaintStroke stroke = MakeStroke(CODE_TEXT, {{10, 20}, {110, 60}}, {1005, 1040});
    stroke.context.font.setPixelSize(24);
    stroke.text = QStringLiteral("中文");
    stroke.min_y = 20;
    stroke.max_y = 60;
    // Compared byte for byte, so key order, indentation and the final newline are fixed as well. A
    // teacher's points go out unscaled and without selfW and selfH, elapsed_ms becomes time, and
    // start_ms turns 1005 into 5. The pen colour is written under both color and textColor.
    EXPECT_EQ(StrokeMessage(stroke, teacher),
              u8"{\n"
              "    \"boardHeight\": 750,\n"
              "    \"boardWidth\": 1000,\n"
              "    \"color\": \"(255,0,0)\",\n"
              "    \"courseId\": \"whiteboard\",\n"
              "    \"drawMode\": \"05\",\n"
              "    \"lineWidth\": 3,\n"
              "    \"page\": 2,\n"
              "    \"points\": \"10,20,5|110,60,40|\",\n"
              "    \"size\": 24,\n"
              "    \"solid\": false,\n"
              "    \"text\": \"中文\",\n"
              "    \"textColor\": \"(255,0,0)\",\n"
              "    \"time\": 61000,\n"
              "    \"yMax\": 60,\n"
              "    \"yMin\": 20\n"
              "}\n");
}

TEST(StrokeWire, DrawDataCarriesStrokesWithPointsOnly)
{
    PaintStroke text = MakeStroke(CODE_TEXT, {{1, 2}, {30, 40}}, {1, 2});
    text.context.font.setPixelSize(18);
    text.text = QStringLiteral("hi");
    // The stroke without points and the null entry are both skipped, so two of the four are
    // written.
    const std::vector<std::shared_ptr<PaintStroke>> page = {
        std::make_shared<PaintStroke>(MakeStroke(CODE_DRAW, {{1, 1}, {2, 2}}, {5, 6})),
        std::make_shared<PaintStroke>(MakeStroke(CODE_DRAW, {}, {})),
        std::make_shared<PaintStroke>(text),
        nullptr,
    };
    const QString draw_data = DrawDataText(page, 0);
    // Each array element is a string that itself holds JSON text, so a stroke has to be parsed a
    // second time.
    const QJsonArray list = QJsonDocument::fromJson(draw_data.toUtf8()).array();
    ASSERT_EQ(list.size(), 2);
    QJsonObject text_object;
    ASSERT_TRUE(ParsePayloadObject(list[1].toString().toStdString(), &text_object));
    // Unlike a stroke message, an entry carries no board size, page or time.
    EXPECT_EQ(text_object.keys(),
              (QStringList{"color", "drawMode", "lineWidth", "points", "size", "solid", "text"}));
    // The text stroke is written with width 1 although its pen is 3 wide; the freehand stroke
    // keeps its 3, as the read below shows.
    EXPECT_EQ(text_object.value("lineWidth").toInt(), 1);
    EXPECT_EQ(DrawDataText({}, 0), "[\n]\n");

    // Read back at factor 2: coordinates and font double, pen width stays.
    const auto strokes = ReadDrawData(draw_data, {2.0f, 2.0f});
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0]->points, (std::vector<QPoint>{{2, 2}, {4, 4}}));
    EXPECT_EQ(strokes[0]->context.pen.width(), 3);
    EXPECT_EQ(strokes[1]->text, "hi");
    EXPECT_EQ(strokes[1]->context.font.pixelSize(), 36);
    // Drawn in the family its writer wrapped it with.
    EXPECT_EQ(strokes[1]->context.font.family(), QString::fromLatin1(kBoardTextFamily));
    EXPECT_EQ(strokes[1]->points, (std::vector<QPoint>{{2, 4}, {60, 80}}));

    // What was read goes on again whole: a member's strokes reach the others.
    const auto again = ReadDrawData(DrawDataText(strokes, 0), {0.5f, 0.5f});
    // Factor 0.5 undoes the factor 2 of the first read, so the points are those of the original
    // page.
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]->points, (std::vector<QPoint>{{1, 1}, {2, 2}}));
    EXPECT_EQ(again[1]->points, (std::vector<QPoint>{{1, 2}, {30, 40}}));

    // No text, an object in place of the array, elements that are not strings or not JSON, and a
    // stroke with empty points. The object inside the second array has a valid point but is
    // refused because it is not wrapped in a string.
    for (const char* bad :
         {"", "{}", "[1, {\"points\": \"1,1,1|\"}, \"nope\"]", "[\"{\\\"points\\\": \\\"\\\"}\"]"})
        EXPECT_TRUE(ReadDrawData(QString::fromUtf8(bad), {1.0f, 1.0f}).empty()) << bad;
}

TEST(StrokeWire, ReadingPointsTextsEndsOnMalformedItems)
{
    struct Case {
        const char* text;
        std::vector<QPoint> points;
    };
    // The first item without its commas or its closing bar ends the reading, and the points before
    // it are kept. A bad number does not end it: "x,y,z" gives 0,0 and the next item is still
    // read, and an x too large for an int becomes 0. In "1,2|" no second comma closes the y, so y
    // is 0.
    const Case cases[] = {
        {"10,20,5|12,25,40|", {{10, 20}, {12, 25}}},
        {"10,20,5|12,25,40", {{10, 20}}},
        {"|10,20,5|", {}},
        {",10,20|3,3,3|", {}},
        {"1,2,3||4,5,6|", {{1, 2}}},
        {"7|8,9,1|", {}},
        {"x,y,z|4,5,6|", {{0, 0}, {4, 5}}},
        {"1,2|", {{1, 0}}},
        {"99999999999,5,1|", {{0, 5}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadPoints(c.text, {1.0f, 1.0f}), c.points) << c.text;

    std::string rest = "3,4,77|5,6,88|";
    QPoint point;
    int64_t time = 0;
    // Each axis has its own factor, 3 * 2 = 6 and 4 * 0.5 = 2, and the time is not scaled. The
    // item and its bar are taken off the text, which leaves it ready for the next call.
    ASSERT_TRUE(ReadPoint(rest, {2.0f, 0.5f}, point, time));
    EXPECT_EQ(point, QPoint(6, 2));
    EXPECT_EQ(time, 77);
    EXPECT_EQ(rest, "5,6,88|");
}

TEST(StrokeWire, PeerNumbersAreHeldInBounds)
{
    QJsonObject object;
    // Scaled by 1000 these leave the range of int, and converting such a float to int is undefined
    // in C++, so the bound has to apply before the conversion.
    object.insert("points", "16777216,-16777216,0|2000000000,1,1|");
    object.insert("lineWidth", 1e30);
    object.insert("drawMode", "05");
    object.insert("size", -4);
    object.insert("text", "t");
    object.insert("color", "(1,2,3)");
    object.insert("textColor", "(9,8,7)");
    const auto stroke = StrokeFromMessage(object, {1000.0f, 1000.0f});
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->context.pen.width(), kMaxPeerPenWidth);
    EXPECT_EQ(stroke->context.font.pixelSize(), kMinPeerFontPixelSize);
    // Mode "05" is a text stroke, which takes its pen colour from textColor and not from color.
    EXPECT_EQ(stroke->context.pen.color(), QColor(9, 8, 7));
    for (const QPoint& p : stroke->points) {
        EXPECT_LE(std::abs(p.x()), kMaxPeerCoordinate);
        EXPECT_LE(std::abs(p.y()), kMaxPeerCoordinate);
    }
    // A broken factor counts as 1 rather than dividing by zero.
    PaintStroke pen = MakeStroke(CODE_DRAW, {{10, 10}}, {0});
    // NaN compares false with everything, so a test for zero or less would not catch it by itself.
    EXPECT_EQ(FormatScaledPoints(CODE_DRAW, pen.points, pen.point_times, 0, {0.0f, std::nanf("")}),
              "10,10,0|");
    // An object without points gives no stroke, not an empty one.
    EXPECT_FALSE(StrokeFromMessage(QJsonObject(), {1.0f, 1.0f}));
}

TEST(StrokeWire, ReadingALongPointsTextIsLinear)
{
    // 200000 items of 17 bytes make 3.4 million bytes. Moving the whole rest of the text forward
    // after each point would be the quadratic case.
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "1234,5678,123456|";
    const auto started = std::chrono::steady_clock::now();
    const auto points = ReadPoints(text, {1.0f, 1.0f});
    const auto took = std::chrono::steady_clock::now() - started;
    // Points past the cap are cut off; the stroke is not refused as a whole.
    EXPECT_EQ(points.size(), kMaxPeerStrokePoints);
    // A quadratic reader needs minutes for this; a linear one milliseconds.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2000);
}

}  // namespace
}  // namespace velqo
