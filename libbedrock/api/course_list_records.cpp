#include "libbedrock/api/course_list_records.h"

#include <QJsonArray>

#include <cmath>
#include <limits>
#include <utility>

namespace velqo {

using ListItem = CourseListResponse::Data::ListItem;

ListItem::Student::Student(uint32_t id, std::string name)
    : channelStudentId(id), studentName(std::move(name))
{
}

namespace {

ListItem::Student ReadStudent(const QJsonObject& o)
{
    ListItem::Student student;
    ReadJsonField(o.value(QLatin1String("channelStudentId")), student.channelStudentId, 0u);
    student.studentName = JsonToText(o.value(QLatin1String("studentName")));
    return student;
}

// Students come from "studentList" (1-to-n), else from the course object
// itself (1-to-1). Without either, classType is oneToOneByDefault's choice.
void ReadStudents(const QJsonObject& o, ListItem& item, bool oneToOneByDefault)
{
    const QJsonValue list = o.value(QLatin1String("studentList"));
    if (!IsNullOrMissing(list)) {
        item.studentList.clear();
        const QJsonArray array = list.isArray() ? list.toArray() : QJsonArray();
        for (const QJsonValue& element : array)
            item.studentList.push_back(ReadStudent(JsonToObject(element)));
        item.classType = "1Tn";
    } else if (!IsNullOrMissing(o.value(QLatin1String("channelStudentId")))
               || !IsNullOrMissing(o.value(QLatin1String("studentName")))) {
        item.studentList.assign(1, ReadStudent(o));
        item.classType = "1T1";
    } else if (oneToOneByDefault) {
        item.classType = "1T1";
    }
}

ListItem ReadCourseItem(const QJsonObject& o, bool oneToOneByDefault)
{
    const auto v = [&o](const char* key) { return o.value(QLatin1String(key)); };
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
    if (std::floor(d) != d || d < std::numeric_limits<int32_t>::min()
        || d > std::numeric_limits<int32_t>::max())
        return 0;
    return value.toInt();
}

}  // namespace

bool CourseListResponseEx::Deserialize(const char* text)
{
    if (!ParseEnvelope(text))
        return false;
    const QJsonValue data = DataValue();
    if (!data.isObject())
        return true;
    const QJsonObject o = data.toObject();
    parseObject_.data.total = ReadTotal(o.value(QLatin1String("total")));
    const QJsonValue list = o.value(QLatin1String("list"));
    if (list.isArray()) {
        for (const QJsonValue& element : list.toArray())
            parseObject_.data.list.push_back(ReadCourseItem(JsonToObject(element), false));
    }
    return true;
}

std::string CourseResponseEx::Serialize() const { return {}; }

bool CourseResponseEx::Deserialize(const char* text)
{
    if (!ParseJsonText(text, document_))
        return false;
    if (document_.isObject() && !document_.object().isEmpty())
        parseObject_ = ReadCourseItem(document_.object(), true);
    return true;
}

}  // namespace velqo
