#include "libbedrock/api/course_list_records.h"

#include <cmath>
#include <limits>
#include <utility>

namespace velqo {

using ListItem = CourseListResponse::Data::ListItem;

ListItem::Student::Student(uint32_t id, std::string name) : channelStudentId(id), studentName(std::move(name))
{
}

namespace {

uint32_t ReadUInt32(const QCborValue& value, uint32_t defaultValue)
{
    return IsNullOrMissing(value) ? defaultValue : MemberToUInt32(value);
}

ListItem::Student ReadStudent(const QCborValue& id, const QCborValue& name)
{
    return ListItem::Student(ReadUInt32(id, 0u), MemberToText(name));
}

// The members of a course object.
enum CourseKey {
    kCourseUuid,
    kCourseDate,
    kStartTime,
    kEndTime,
    kSubject,
    kTeacherName,
    kCourseType,
    kStudentList,
    kChannelStudentId,
    kStudentName,
    kChannelTeacherId,
    kClassAppraiseUuid,
    kGrade,
    kChannelPatriarchId,
    kCourseKeys
};

const char* const kCourseKeyNames[kCourseKeys] = {
    "courseUuid",
    "courseDate",
    "startTime",
    "endTime",
    "subject",
    "teacherName",
    "courseType",
    "studentList",
    "channelStudentId",
    "studentName",
    "channelTeacherId",
    "classAppraiseUuid",
    "grade",
    "channelPatriarchId",
};

// Ten thousand courses in a reply: members are read in place, not copied
// out of the document one by one. One reader serves a whole reply.
class CourseReader {
public:
    ListItem Read(const QJsonObject& o, bool oneToOneByDefault);

private:
    void ReadStudents(const QJsonObject& o, ListItem& item, bool oneToOneByDefault);

    JsonMemberReader course_{kCourseKeyNames, kCourseKeys};
    std::vector<QCborValue> v_;
};

ListItem CourseReader::Read(const QJsonObject& o, bool oneToOneByDefault)
{
    course_.Read(o, v_);
    ListItem item;
    item.courseUuid = MemberToText(v_[kCourseUuid]);
    item.courseDate = MemberToText(v_[kCourseDate]);
    item.startTime = MemberToText(v_[kStartTime]);
    item.endTime = MemberToText(v_[kEndTime]);
    item.subject = MemberToText(v_[kSubject]);
    item.teacherName = MemberToText(v_[kTeacherName]);
    item.classAppraiseUuid = MemberToText(v_[kClassAppraiseUuid]);
    item.grade = MemberToText(v_[kGrade]);
    item.courseType = ReadUInt32(v_[kCourseType], 1u);
    item.channelTeacherId = ReadUInt32(v_[kChannelTeacherId], 0u);
    item.channelPatriarchId = ReadUInt32(v_[kChannelPatriarchId], 0u);
    ReadStudents(o, item, oneToOneByDefault);
    return item;
}

// Students come from "studentList" (1-to-n), else from the course object
// itself (1-to-1). Without either, classType is oneToOneByDefault's choice.
void CourseReader::ReadStudents(const QJsonObject& o, ListItem& item, bool oneToOneByDefault)
{
    if (!IsNullOrMissing(v_[kStudentList])) {
        static const char* const kStudentKeys[] = {"channelStudentId", "studentName"};
        JsonMemberReader student(kStudentKeys, 2);
        std::vector<QCborValue> s;
        item.studentList.clear();
        AppendJsonObjects(o.value(QLatin1String("studentList")), item.studentList, [&](const QJsonObject& e) {
            student.Read(e, s);
            return ReadStudent(s[0], s[1]);
        });
        item.classType = "1Tn";
    } else if (!IsNullOrMissing(v_[kChannelStudentId]) || !IsNullOrMissing(v_[kStudentName])) {
        item.studentList.assign(1, ReadStudent(v_[kChannelStudentId], v_[kStudentName]));
        item.classType = "1T1";
    } else if (oneToOneByDefault) {
        item.classType = "1T1";
    }
}

// Whole numbers within the 32-bit signed range only; anything else is 0.
int32_t ReadTotal(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    if (std::floor(d) != d || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
        return 0;
    return value.toInt();
}

}  // namespace

bool CourseListResponseEx::Deserialize(const char* text)
{
    return ParseDataObject(text, [this](const JsonFields& v) {
        parse_object_.data.total = ReadTotal(v("total"));
        CourseReader reader;
        AppendJsonObjects(v("list"), parse_object_.data.list,
                          [&](const QJsonObject& o) { return reader.Read(o, false); });
    });
}

std::string CourseResponseEx::Serialize() const
{
    return {};
}

bool CourseResponseEx::Deserialize(const char* text)
{
    if (!ParseJsonText(text, document_))
        return false;
    if (document_.isObject() && !document_.object().isEmpty())
        parse_object_ = CourseReader().Read(document_.object(), true);
    return true;
}

}  // namespace velqo
