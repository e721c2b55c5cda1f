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

ListItem::Student ReadStudent(const QJsonObject& o)
{
    const JsonFields v(o);
    ListItem::Student student;
    ReadJsonField(v("channelStudentId"), student.channelStudentId, 0u);
    student.studentName = JsonToText(v("studentName"));
    return student;
}

// Students come from "studentList" (1-to-n), else from the course object
// itself (1-to-1). Without either, classType is oneToOneByDefault's choice.
void ReadStudents(const QJsonObject& o, ListItem& item, bool oneToOneByDefault)
{
    const JsonFields v(o);
    const QJsonValue list = v("studentList");
    if (!IsNullOrMissing(list)) {
        item.studentList.clear();
        AppendJsonObjects(list, item.studentList, ReadStudent);
        item.classType = "1Tn";
    } else if (!IsNullOrMissing(v("channelStudentId")) || !IsNullOrMissing(v("studentName"))) {
        item.studentList.assign(1, ReadStudent(o));
        item.classType = "1T1";
    } else if (oneToOneByDefault) {
        item.classType = "1T1";
    }
}

ListItem ReadCourseItem(const QJsonObject& o, bool oneToOneByDefault)
{
    const JsonFields v(o);
    ListItem item;
    item.courseUuid = JsonToText(v("courseUuid"));
    item.courseDate = JsonToText(v("courseDate"));
    item.startTime = JsonToText(v("startTime"));
    item.endTime = JsonToText(v("endTime"));
    item.subject = JsonToText(v("subject"));
    item.teacherName = JsonToText(v("teacherName"));
    item.classAppraiseUuid = JsonToText(v("classAppraiseUuid"));
    item.grade = JsonToText(v("grade"));
    ReadJsonField(v("courseType"), item.courseType, 1u);
    ReadJsonField(v("channelTeacherId"), item.channelTeacherId, 0u);
    ReadJsonField(v("channelPatriarchId"), item.channelPatriarchId, 0u);
    ReadStudents(o, item, oneToOneByDefault);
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
