#include "libbedrock/api/course_list_records.h"

#include <cmath>
#include <limits>
#include <optional>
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
// out of the document, and stored as they are met. One reader serves a
// whole reply.
class CourseReader {
public:
    // Fills a new item in place: the list grows without moving items.
    void Read(const JsonObjectView& o, bool oneToOneByDefault, ListItem& item);

private:
    // The members that decide the students, kept until the object is read.
    struct StudentMembers {
        std::optional<JsonMember> list, id, name;
    };

    static void Store(size_t key, const JsonMember& member, ListItem& item, StudentMembers& students);
    static void ReadStudents(const StudentMembers& students, ListItem& item, bool oneToOneByDefault);

    JsonMemberReader course_{kCourseKeyNames, kCourseKeys};
};

void CourseReader::Read(const JsonObjectView& o, bool oneToOneByDefault, ListItem& item)
{
    // What a missing member reads as; the rest of a new item already is.
    item.courseType = 1u;
    StudentMembers students;
    course_.Visit(o, [&](size_t key, const JsonMember& member) { Store(key, member, item, students); });
    ReadStudents(students, item, oneToOneByDefault);
}

void CourseReader::Store(size_t key, const JsonMember& member, ListItem& item, StudentMembers& students)
{
    // clang-format off
    switch (key) {
        case kCourseUuid: member.TextTo(item.courseUuid); break;
        case kCourseDate: member.TextTo(item.courseDate); break;
        case kStartTime: member.TextTo(item.startTime); break;
        case kEndTime: member.TextTo(item.endTime); break;
        case kSubject: member.TextTo(item.subject); break;
        case kTeacherName: member.TextTo(item.teacherName); break;
        case kClassAppraiseUuid: member.TextTo(item.classAppraiseUuid); break;
        case kGrade: member.TextTo(item.grade); break;
        case kCourseType: item.courseType = ReadUInt32(member.Value(), 1u); break;
        case kChannelTeacherId: item.channelTeacherId = ReadUInt32(member.Value(), 0u); break;
        case kChannelPatriarchId: item.channelPatriarchId = ReadUInt32(member.Value(), 0u); break;
        case kStudentList: students.list = member; break;
        case kChannelStudentId: students.id = member; break;
        case kStudentName: students.name = member; break;
        default: break;
    }
    // clang-format on
}

// Students come from "studentList" (1-to-n), else from the course object
// itself (1-to-1). Without either, classType is oneToOneByDefault's choice.
void CourseReader::ReadStudents(const StudentMembers& students, ListItem& item, bool oneToOneByDefault)
{
    if (students.list && !students.list->IsNullOrMissing()) {
        static const char* const kStudentKeys[] = {"channelStudentId", "studentName"};
        JsonMemberReader student(kStudentKeys, 2);
        std::vector<QCborValue> s;
        item.studentList.clear();
        AppendJsonObjects(students.list->JsonValue(), item.studentList, [&](const QJsonObject& e) {
            student.Read(e, s);
            return ReadStudent(s[0], s[1]);
        });
        item.classType = "1Tn";
    } else if ((students.id && !students.id->IsNullOrMissing()) ||
               (students.name && !students.name->IsNullOrMissing())) {
        item.studentList.clear();
        item.studentList.emplace_back(students.id ? ReadUInt32(students.id->Value(), 0u) : 0u,
                                      students.name ? students.name->Text() : std::string());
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
        const QJsonValue list = v("list");
        if (!list.isArray())
            return;
        const QJsonArray array = list.toArray();
        auto& items = parse_object_.data.list;
        items.reserve(items.size() + static_cast<size_t>(array.size()));
        CourseReader reader;
        JsonArrayObjects::ForEach(
            array, [&](const JsonObjectView& course) { reader.Read(course, false, items.emplace_back()); });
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
    if (document_.isObject() && !document_.object().isEmpty()) {
        parse_object_ = ListItem();
        const QJsonObject course = document_.object();
        CourseReader().Read(JsonObjectView(course), true, parse_object_);
    }
    return true;
}

}  // namespace velqo
