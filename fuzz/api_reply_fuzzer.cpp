// Arbitrary bytes into the envelope parser and every reply parser: none may
// crash, hang or touch memory it does not own, whatever the reply holds.
#include "libbedrock/api/course_list_records.h"
#include "libbedrock/api/course_room_records.h"
#include "libbedrock/api/courseware_replies.h"
#include "libbedrock/api/feedback_records.h"
#include "libbedrock/api/device_report_records.h"
#include "libbedrock/api/login_records.h"
#include "libbedrock/api/member_records.h"
#include "libbedrock/api/recording_records.h"
#include "libbedrock/api/remote_help_records.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Parser needs a default constructor, Deserialize and GetParseObject. Results are ignored: a
// failure shows only as a crash, a hang or a sanitizer report.
template <typename Parser>
void Feed(const char* text)
{
    // A new parser for each call keeps one input's leftovers out of the next, so a finding replays
    // from its input alone.
    Parser parser;
    parser.Deserialize(text);
    // A reused parser appends: parse twice to cover that path.
    parser.Deserialize(text);
    (void)parser.GetParseObject();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velqo;
    // The fuzzer's buffer has no terminating NUL; the copy supplies one.
    const std::string copy(reinterpret_cast<const char*>(data), size);
    // With no length passed on, the text ends at the first NUL byte: the three bytes '{', '}', NUL
    // followed by more arrive as "{}". The pointer holds for every call below, as copy is const
    // and outlives them.
    const char* text = copy.c_str();
    // Uses the template directly on DelayCourseResponse; DelayCourseResponseEx gets the same text
    // further down.
    Feed<JsonSerializableQtImpl<DelayCourseResponse>>(text);
    Feed<LoginResponseEx>(text);
    Feed<RemoteHelpResponseEx>(text);
    Feed<CancelRmtHelpResponseEx>(text);
    Feed<QueryRmtHelpStateResponseEx>(text);
    Feed<FeedbackResponseEx>(text);
    Feed<StarCommentResponseEx>(text);
    Feed<SaveDeviceInfoResponseEx>(text);
    Feed<CourseListResponseEx>(text);
    Feed<CourseResponseEx>(text);
    Feed<EnterCourseRoomResponseEx>(text);
    Feed<FinishCourseResponseEx>(text);
    Feed<DelayCourseResponseEx>(text);
    Feed<AllAgoraUidResponseEx>(text);
    Feed<AllAgoraUserResponseEx>(text);
    Feed<CoursewareListResponseEx>(text);
    Feed<CoursewareImgListResponseEx>(text);
    Feed<CoursewareInfoResponseEx>(text);
    Feed<CoursewareImgResponseEx>(text);
    Feed<UploadCoursewareResponseEx>(text);
    Feed<DeleteCoursewareResponseEx>(text);
    Feed<StartRecordResponseEx>(text);
    Feed<StopRecordResponseEx>(text);
    Feed<UploadRecordFileResponseEx>(text);
    // Zero lets libFuzzer keep an input that reached new code, whether or not it parsed.
    return 0;
}
