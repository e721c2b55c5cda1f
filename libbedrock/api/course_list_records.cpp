#include "libbedrock/api/course_list_records.h"

#include "libbedrock/api/fast_json_document.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace velqo {

using ListItem = CourseListResponse::Data::ListItem;

ListItem::Student::Student(uint32_t id, std::string name) : channelStudentId(id), studentName(std::move(name))
{
}

namespace {

// The index of key among keys (ASCII, compared as stored bytes), or count.
size_t KeyIndex(std::string_view key, const std::string_view* keys, size_t count)
{
    for (size_t k = 0; k < count; ++k) {
        if (keys[k] == key)
            return k;
    }
    return count;
}

// KeyIndex over one list of keys for many objects of one shape: the objects
// of a reply list their members in the same order, so the key after the one
// found last is tried first.
class KeyMatcher {
public:
    template <size_t Count>
    explicit KeyMatcher(const std::string_view (&keys)[Count]) : keys_(keys), count_(Count)
    {
    }

    size_t Find(std::string_view key)
    {
        if (next_ < count_ && keys_[next_] == key)
            return next_++;
        const size_t k = KeyIndex(key, keys_, count_);
        next_ = k + 1;
        return k;
    }

private:
    const std::string_view* keys_;
    size_t count_;
    size_t next_ = 0;
};

// A reply read through Qt's public JSON classes: every text the fast reader
// leaves alone, and the single course of CourseResponseEx.
struct QtJson {
    using Value = QJsonValue;

    static bool IsNull(const Value& value) { return IsNullOrMissing(value); }
    static void TextTo(const Value& value, std::string& out) { out = JsonToText(value); }
    static uint32_t UInt32(const Value& value) { return JsonToUInt32(value); }
    // each(key, value) for the members of an object; anything else has none.
    template <typename Each>
    static void Members(const Value& value, Each each)
    {
        // Qt's object holds each key once, the last one given.
        const QJsonObject object = JsonToObject(value);
        for (auto member = object.begin(); member != object.end(); ++member) {
            const QByteArray key = member.key().toUtf8();
            each(std::string_view(key.constData(), size_t(key.size())), member.value());
        }
    }
    template <typename Each>
    static bool Elements(const Value& value, Each each)
    {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array)
            each(element);
        return true;
    }
};

// A value as the Qt variant conversions read it as a number (see WideNumber).
WideNumber NumberOf(const simdjson::dom::element& value)
{
    using Type = simdjson::dom::element_type;
    switch (value.type()) {
        case Type::INT64:
            return WideNumber::FromSigned(value.get_int64().value_unsafe());
        case Type::UINT64:
            return WideNumber::FromUnsigned(value.get_uint64().value_unsafe());
        case Type::DOUBLE:
            return WideNumber::FromDouble(value.get_double().value_unsafe());
        case Type::BOOL:
            return WideNumber::FromUnsigned(value.get_bool().value_unsafe() ? 1u : 0u);
        case Type::STRING: {
            const std::string_view text = value.get_string().value_unsafe();
            return WideNumber::FromText(QString::fromUtf8(text.data(), int(text.size())));
        }
        default:
            return {};
    }
}

// The same reading of a reply that FastJsonDocument took. A key given twice
// is met twice, in order, so the last one stays, as in Qt's object.
struct FastJson {
    using Value = simdjson::dom::element;
    using Type = simdjson::dom::element_type;

    static bool IsNull(const Value& value) { return value.is_null(); }
    static void TextTo(const Value& value, std::string& out)
    {
        std::string_view text;
        if (value.get_string().get(text) == simdjson::SUCCESS)
            out.assign(text.data(), text.size());
        else
            out.clear();
    }
    static uint32_t UInt32(const Value& value) { return NumberOf(value).Clamped<uint32_t>(); }
    template <typename Each>
    static void Members(const Value& value, Each each)
    {
        simdjson::dom::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS)
            return;
        for (simdjson::dom::key_value_pair member : object)
            each(member.key, member.value);
    }
    template <typename Each>
    static bool Elements(const Value& value, Each each)
    {
        simdjson::dom::array array;
        if (value.get_array().get(array) != simdjson::SUCCESS)
            return false;
        for (simdjson::dom::element element : array)
            each(element);
        return true;
    }
};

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

constexpr std::string_view kCourseKeyNames[kCourseKeys] = {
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

// Ten thousand courses in a reply: each course object is read in one pass
// over its members, stored as they are met.
template <typename Json>
class CourseReader {
public:
    using Value = typename Json::Value;

    // Fills a new item in place: the list grows without moving items.
    void Read(const Value& course, bool oneToOneByDefault, ListItem& item)
    {
        // What a missing member reads as; the rest of a new item already is.
        item.courseType = 1u;
        StudentMembers students;
        Json::Members(course, [&](std::string_view key, const Value& value) {
            Store(course_keys_.Find(key), value, item, students);
        });
        ReadStudents(students, item, oneToOneByDefault);
    }

private:
    // The members that decide the students, kept until the object is read.
    struct StudentMembers {
        std::optional<Value> list, id, name;
    };

    static uint32_t ReadUInt32(const Value& value, uint32_t defaultValue)
    {
        return Json::IsNull(value) ? defaultValue : Json::UInt32(value);
    }

    static void Store(size_t key, const Value& value, ListItem& item, StudentMembers& students)
    {
        // clang-format off
        switch (key) {
            case kCourseUuid: Json::TextTo(value, item.courseUuid); break;
            case kCourseDate: Json::TextTo(value, item.courseDate); break;
            case kStartTime: Json::TextTo(value, item.startTime); break;
            case kEndTime: Json::TextTo(value, item.endTime); break;
            case kSubject: Json::TextTo(value, item.subject); break;
            case kTeacherName: Json::TextTo(value, item.teacherName); break;
            case kClassAppraiseUuid: Json::TextTo(value, item.classAppraiseUuid); break;
            case kGrade: Json::TextTo(value, item.grade); break;
            case kCourseType: item.courseType = ReadUInt32(value, 1u); break;
            case kChannelTeacherId: item.channelTeacherId = ReadUInt32(value, 0u); break;
            case kChannelPatriarchId: item.channelPatriarchId = ReadUInt32(value, 0u); break;
            case kStudentList: students.list = value; break;
            case kChannelStudentId: students.id = value; break;
            case kStudentName: students.name = value; break;
            default: break;
        }
        // clang-format on
    }

    ListItem::Student ReadStudent(const Value& element)
    {
        ListItem::Student student;
        Json::Members(element, [&](std::string_view key, const Value& value) {
            switch (student_keys_.Find(key)) {
                case 0:
                    student.channelStudentId = ReadUInt32(value, 0u);
                    break;
                case 1:
                    Json::TextTo(value, student.studentName);
                    break;
                default:
                    break;
            }
        });
        return student;
    }

    // Students come from "studentList" (1-to-n), else from the course object
    // itself (1-to-1). Without either, classType is oneToOneByDefault's choice.
    void ReadStudents(const StudentMembers& students, ListItem& item, bool oneToOneByDefault)
    {
        if (students.list && !Json::IsNull(*students.list)) {
            item.studentList.clear();
            Json::Elements(*students.list,
                           [&](const Value& element) { item.studentList.push_back(ReadStudent(element)); });
            item.classType = "1Tn";
        } else if ((students.id && !Json::IsNull(*students.id)) ||
                   (students.name && !Json::IsNull(*students.name))) {
            item.studentList.clear();
            auto& student = item.studentList.emplace_back();
            if (students.id)
                student.channelStudentId = ReadUInt32(*students.id, 0u);
            if (students.name)
                Json::TextTo(*students.name, student.studentName);
            item.classType = "1T1";
        } else if (oneToOneByDefault) {
            item.classType = "1T1";
        }
    }

    static constexpr std::string_view kStudentKeys[] = {"channelStudentId", "studentName"};
    KeyMatcher course_keys_{kCourseKeyNames};
    KeyMatcher student_keys_{kStudentKeys};
};

// Whole numbers within the 32-bit signed range only; anything else is 0.
int32_t TotalOf(double d)
{
    if (std::floor(d) != d || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(d);
}

int32_t ReadTotal(const QJsonValue& value)
{
    return value.isDouble() ? TotalOf(value.toDouble()) : 0;
}

int32_t ReadTotal(const simdjson::dom::element& value)
{
    double d = 0;
    return value.get_double().get(d) == simdjson::SUCCESS ? TotalOf(d) : 0;
}

// The last value of each of the keys in an object, as Qt's object keeps it.
template <size_t Count>
void LastMembers(const simdjson::dom::object& object, const std::string_view (&keys)[Count],
                 std::optional<simdjson::dom::element> (&values)[Count])
{
    for (simdjson::dom::key_value_pair member : object) {
        const size_t k = KeyIndex(member.key, keys, Count);
        if (k < Count)
            values[k] = member.value;
    }
}

// Appends an item for every element of a list (read from an empty object
// where the element is none).
template <typename Json>
void ReadCourses(const typename Json::Value& list, std::vector<ListItem>& items)
{
    CourseReader<Json> reader;
    Json::Elements(
        list, [&](const typename Json::Value& course) { reader.Read(course, false, items.emplace_back()); });
}

}  // namespace

bool CourseListResponseEx::Deserialize(const char* text)
{
    FastJsonDocument fast;
    if (!text || !fast.Parse(text, std::strlen(text))) {
        return ParseDataObject(text, [this](const JsonFields& v) {
            parse_object_.data.total = ReadTotal(v("total"));
            ReadCourses<QtJson>(v("list"), parse_object_.data.list);
        });
    }
    document_ = QJsonDocument();
    simdjson::dom::object top;
    if (fast.Root().get_object().get(top) != simdjson::SUCCESS)
        return false;
    static constexpr std::string_view kTopKeys[] = {"hasError", "code", "message", "data"};
    std::optional<simdjson::dom::element> envelope[4];
    LastMembers(top, kTopKeys, envelope);
    bool has_error = false;
    if (envelope[0] && envelope[0]->get_bool().get(has_error) == simdjson::SUCCESS)
        parse_object_.hasError = has_error;
    if (envelope[1] && envelope[1]->is_number())
        parse_object_.code = NumberOf(*envelope[1]).Clamped<int32_t>();
    if (envelope[2] && envelope[2]->is_string())
        FastJson::TextTo(*envelope[2], parse_object_.message);
    simdjson::dom::object data;
    if (!envelope[3] || envelope[3]->get_object().get(data) != simdjson::SUCCESS)
        return true;
    static constexpr std::string_view kDataKeys[] = {"total", "list"};
    std::optional<simdjson::dom::element> members[2];
    LastMembers(data, kDataKeys, members);
    parse_object_.data.total = members[0] ? ReadTotal(*members[0]) : 0;
    simdjson::dom::array list;
    if (members[1] && members[1]->get_array().get(list) == simdjson::SUCCESS) {
        auto& items = parse_object_.data.list;
        items.reserve(items.size() + list.size());
        ReadCourses<FastJson>(*members[1], items);
    }
    return true;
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
        CourseReader<QtJson>().Read(QJsonValue(document_.object()), true, parse_object_);
    }
    return true;
}

}  // namespace velqo
