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

ListItem::Student ReadStudent(const QJsonValue& id, const QJsonValue& name)
{
    ListItem::Student student;
    ReadJsonField(id, student.channelStudentId, 0u);
    student.studentName = JsonToText(name);
    return student;
}

ListItem::Student ReadStudent(const QJsonObject& o)
{
    const JsonFields v(o);
    return ReadStudent(v("channelStudentId"), v("studentName"));
}

// The members of a course object, read in one pass.
enum CourseKey {
    kCourseUuid,
    kCourseDate,
    kStartTime,
    kEndTime,
    kSubject,
    kTeacherName,
    kClassAppraiseUuid,
    kGrade,
    kCourseType,
    kChannelTeacherId,
    kChannelPatriarchId,
    kStudentList,
    kChannelStudentId,
    kStudentName,
    kCourseKeys
};

const QLatin1String kCourseKeyNames[kCourseKeys] = {
    QLatin1String("courseUuid"),
    QLatin1String("courseDate"),
    QLatin1String("startTime"),
    QLatin1String("endTime"),
    QLatin1String("subject"),
    QLatin1String("teacherName"),
    QLatin1String("classAppraiseUuid"),
    QLatin1String("grade"),
    QLatin1String("courseType"),
    QLatin1String("channelTeacherId"),
    QLatin1String("channelPatriarchId"),
    QLatin1String("studentList"),
    QLatin1String("channelStudentId"),
    QLatin1String("studentName"),
};

// Students come from "studentList" (1-to-n), else from the course object
// itself (1-to-1). Without either, classType is oneToOneByDefault's choice.
void ReadStudents(const QJsonValue* v, ListItem& item, bool oneToOneByDefault)
{
    const QJsonValue& list = v[kStudentList];
    if (!IsNullOrMissing(list)) {
        item.studentList.clear();
        AppendJsonObjects(list, item.studentList, [](const QJsonObject& o) { return ReadStudent(o); });
        item.classType = "1Tn";
    } else if (!IsNullOrMissing(v[kChannelStudentId]) || !IsNullOrMissing(v[kStudentName])) {
        item.studentList.assign(1, ReadStudent(v[kChannelStudentId], v[kStudentName]));
        item.classType = "1T1";
    } else if (oneToOneByDefault) {
        item.classType = "1T1";
    }
}

ListItem ReadCourseItem(const QJsonObject& o, bool oneToOneByDefault)
{
    QJsonValue v[kCourseKeys];
    JsonValuesByKey(o, kCourseKeyNames, v, kCourseKeys);
    ListItem item;
    item.courseUuid = JsonToText(v[kCourseUuid]);
    item.courseDate = JsonToText(v[kCourseDate]);
    item.startTime = JsonToText(v[kStartTime]);
    item.endTime = JsonToText(v[kEndTime]);
    item.subject = JsonToText(v[kSubject]);
    item.teacherName = JsonToText(v[kTeacherName]);
    item.classAppraiseUuid = JsonToText(v[kClassAppraiseUuid]);
    item.grade = JsonToText(v[kGrade]);
    ReadJsonField(v[kCourseType], item.courseType, 1u);
    ReadJsonField(v[kChannelTeacherId], item.channelTeacherId, 0u);
    ReadJsonField(v[kChannelPatriarchId], item.channelPatriarchId, 0u);
    ReadStudents(v, item, oneToOneByDefault);
    return item;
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
        AppendJsonObjects(v("list"), parse_object_.data.list,
                          [](const QJsonObject& o) { return ReadCourseItem(o, false); });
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
        parse_object_ = ReadCourseItem(document_.object(), true);
    return true;
}

}  // namespace velqo
