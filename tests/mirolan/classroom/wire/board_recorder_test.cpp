// The board recording: rows only while a teacher of the roster speaks,
// markers that time each teacher period, and a bound per lesson.
#include "mirolan/classroom/wire/board_recorder.h"

#include "tests/mirolan/classroom/classroom_wire_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velqo {
namespace {

// One line per stored row: type, size, data and time. A marker's line reads the same way, so in
// "MasterChanged 0 3000 @4000" the 0 is the size and 3000, the length of the period in
// milliseconds of the test clock, is the data. A row with an empty type starts with a space.
std::vector<std::string> Rows(const std::string& course)
{
    std::vector<std::string> lines;
    for (const BoardMessage& row : test::RecordedRows(course))
        lines.push_back(row.msg_type + " " + std::to_string(row.data_size) + " " + row.data + " @" +
                        std::to_string(row.timestamp));
    return lines;
}

TEST(BoardRecorder, RecordsOnlyWhileATeacherSpeaks)
{
    int64_t now = 1000;
    {
        // The recorder lives in an inner scope because its destructor writes the closing marker,
        // and the rows are read only after that. The clock reads now by reference, so each
        // assignment below moves its time.
        BoardRecorder recorder({}, [&] { return now; });
        ASSERT_TRUE(recorder.Open("rec-course-1"));
        recorder.Received("01", QStringLiteral("before"), 7);
        recorder.Received("23", QStringLiteral("first"), 0);  // a teacher speaks: no row yet
        now = 1500;
        // Role 7 on a message other than "23" does not end the teacher period. The stored size is
        // 2, the number of characters, not the 6 bytes these take in UTF-8.
        recorder.Received("01", QStringLiteral(u"中文"), 7);
        recorder.Received("", QStringLiteral("garbage"), 7);
        now = 4000;
        // This message arrives while the teacher period still runs, so it gets a row of its own
        // before the marker. The period began at 1000 and ends at 4000, hence 3000.
        recorder.Received("23", QStringLiteral("to student"), 1);  // the period ends
        recorder.Received("01", QStringLiteral("unrecorded"), 7);
        // Opens a second period at 4000 without a row. The lesson ends at 4250, which gives the
        // last marker its 250.
        recorder.Received("23", QStringLiteral("back"), 0);
        now = 4250;
        EXPECT_EQ(recorder.RecordingRole(), 0);
    }  // the lesson ends during a teacher period
    EXPECT_EQ(Rows("rec-course-1"), (std::vector<std::string>{
                                        "01 2 中文 @1500",
                                        " 7 garbage @1500",
                                        "23 10 to student @4000",
                                        "MasterChanged 0 3000 @4000",
                                        "MasterChanged 0 250 @4250",
                                    }));
}

// Held rows wait for Release (or the end of the lesson) and keep the order
// and the time they came.
TEST(BoardRecorder, HeldMessagesAreWrittenLaterAsTheyCame)
{
    int64_t now = 1000;
    {
        BoardRecorder recorder({}, [&] { return now; });
        ASSERT_TRUE(recorder.Open("rec-course-held"));
        recorder.Hold();
        recorder.Received("23", QStringLiteral("t"), 0);
        now = 1100;
        recorder.Received("01", QStringLiteral("a"), 7);
        now = 1200;
        recorder.Received("01", QStringLiteral("b"), 7);
        EXPECT_EQ(recorder.RowsWritten(), 0);
        now = 5000;
        recorder.Release();
        // Two rows and not three: the "23" that starts a teacher period writes none, held or not.
        EXPECT_EQ(recorder.RowsWritten(), 2);
        recorder.Received("01", QStringLiteral("c"), 7);  // released: written at once
        EXPECT_EQ(recorder.RowsWritten(), 3);
        recorder.Hold();
        now = 6000;
        // Held until the destructor runs at 7000, yet both the row and the marker carry 6000. The
        // period's length also follows the times of arrival: 6000 - 1000 = 5000.
        recorder.Received("23", QStringLiteral("s"), 1);
        now = 7000;
    }  // the end writes what is still held
    EXPECT_EQ(Rows("rec-course-held"), (std::vector<std::string>{
                                           "01 1 a @1100",
                                           "01 1 b @1200",
                                           "01 1 c @5000",
                                           "23 1 s @6000",
                                           "MasterChanged 0 5000 @6000",
                                       }));
}

TEST(BoardRecorder, AStudentOrUnknownSpeakerRecordsNothing)
{
    {
        BoardRecorder recorder;
        ASSERT_TRUE(recorder.Open("rec-course-2"));
        // None of these roles opens a recording period, so neither the "23" nor the "08" after it
        // leaves a row, and the end of the lesson adds no marker.
        for (int role : {1, 2, 6, 7}) {
            recorder.Received("23", QStringLiteral("speaker"), role);
            recorder.Received("08", QStringLiteral("clear"), 7);
        }
        EXPECT_EQ(recorder.RowsWritten(), 0);
    }
    EXPECT_TRUE(Rows("rec-course-2").empty());
}

TEST(BoardRecorder, ALessonsRecordingIsBounded)
{
    BoardRecorder::Limits limits;
    limits.max_rows = 5;
    // Far more than the strokes need, so that the row bound alone decides the first half of the
    // test.
    limits.max_bytes = 1 << 20;
    {
        BoardRecorder recorder(limits);
        ASSERT_TRUE(recorder.Open("rec-course-3"));
        recorder.Received("23", QStringLiteral("t"), 0);
        for (int i = 0; i < 50; ++i)
            recorder.Received("01", QStringLiteral("stroke"), 7);
        EXPECT_EQ(recorder.RowsWritten(), 5);
    }
    // Still five after the lesson ended in an open teacher period: the closing marker does not go
    // past the bound either.
    EXPECT_EQ(Rows("rec-course-3").size(), 5u);

    limits.max_rows = 1000;
    limits.max_bytes = 100;
    BoardRecorder recorder(limits);
    ASSERT_TRUE(recorder.Open("rec-course-4"));
    recorder.Received("23", QStringLiteral("t"), 0);
    recorder.Received("14", QString(60, QLatin1Char('x')), 7);
    recorder.Received("14", QString(60, QLatin1Char('x')), 7);
    // The first 60 characters fit into 100 and the second 60 would make 120. This single character
    // would fit by its length alone, but it is refused too: once a row has gone over the bound,
    // smaller ones are not let in after it.
    recorder.Received("08", QStringLiteral("x"), 7);
    EXPECT_EQ(recorder.RowsWritten(), 1);
}

}  // namespace
}  // namespace velqo
