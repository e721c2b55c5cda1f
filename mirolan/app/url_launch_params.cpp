/*
 * Turns the argument of a launch link into parameters and a course record. DecodeLaunchLink comes
 * first, since GetUrlParam searches plain text and does no decoding itself; ReadUrlLaunchParams
 * then runs one search per key, and BuildLaunchCourseRecord writes part of the result as JSON. A
 * missing parameter stays an empty string throughout and is not reported as an error.
 */
#include "mirolan/app/url_launch_params.h"

#include "libbedrock/url_encode.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <utility>

namespace velqo {

namespace {

// Where "." of a regular expression stops: a line ends at CR or LF.
bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The end of the value starting at from: the next "&" when it comes before
// the line ends (found set), else the line's end.
std::size_t ValueEnd(const std::string& url, std::size_t from, bool* found)
{
    // The scan stops at whichever comes first: "&", CR, LF or the end of the text. For "7&x" it
    // stops at 1 with found set; for "7" it also stops at 1, with found clear.
    std::size_t at = from;
    while (at < url.size() && url[at] != '&' && !IsLineEnd(url[at]))
        ++at;
    *found = at < url.size() && url[at] == '&';
    return at;
}

QString Text(const std::string& value)
{
    return QString::fromUtf8(value.data(), static_cast<int>(value.size()));
}

}  // namespace

std::string GetUrlParam(const std::string& url, const std::string& key)
{
    // Without this test the search would be for a bare "=" and would return some other key's
    // value.
    if (key.empty())
        return std::string();
    // The "=" belongs to the search text, so "user" does not match in "userPwd=x&". It does match
    // inside a longer key that ends the same way, such as "xuser=".
    const std::string lead = key + '=';
    std::size_t first_value = std::string::npos;
    std::size_t first_end = 0;
    // Each occurrence is tried in turn; the first whose value meets "&"
    // before its line ends wins.
    for (std::size_t at = url.find(lead); at != std::string::npos; at = url.find(lead, at + 1)) {
        const std::size_t value = at + lead.size();
        bool ends_at_ampersand = false;
        const std::size_t end = ValueEnd(url, value, &ends_at_ampersand);
        if (ends_at_ampersand)
            return url.substr(value, end - value);
        // Remembers just the first unterminated value as a fallback. With key "a", "a=1\na=2&"
        // gives "2", because the second value meets "&"; "a=1\na=2" gives "1".
        if (first_value == std::string::npos) {
            first_value = value;
            first_end = end;
        }
    }
    if (first_value == std::string::npos)
        return std::string();
    return url.substr(first_value, first_end - first_value);
}

bool DecodeLaunchLink(const std::string& argument, std::string* text)
{
    // Cleared before the length test, so a refused argument leaves no earlier text behind.
    text->clear();
    if (argument.size() > kMaxLaunchLinkBytes)
        return false;
    const std::string decoded = UrlEncode().Decode(argument);
    // The round trip through QString replaces malformed bytes with U+FFFD, so the result can be
    // longer than the decoded bytes.
    const QByteArray valid = Text(decoded).toUtf8();
    text->assign(valid.constData(), static_cast<std::size_t>(valid.size()));
    return true;
}

UrlLaunchParams ReadUrlLaunchParams(const std::string& text)
{
    UrlLaunchParams params;
    // clang-format off
    const std::pair<const char*, std::string*> keys[] = {
        {"courseUuid", &params.courseUuid},         {"courseDate", &params.courseDate},
        {"startTime", &params.startTime},           {"endTime", &params.endTime},
        {"subject", &params.subject},               {"studentName", &params.studentName},
        {"courseType", &params.courseType},         {"studentSex", &params.studentSex},
        {"subjectVersion", &params.subjectVersion}, {"studyStatus", &params.studyStatus},
        {"grade", &params.grade},                   {"monthPoint", &params.monthPoint},
        {"termPoint", &params.termPoint},           {"otherPoint", &params.otherPoint},
        {"classStatus", &params.classStatus},       {"user", &params.user},
        {"userPwd", &params.userPwd},               {"timestemp", &params.timestemp},
    };
    // clang-format on
    for (const auto& [key, value] : keys)
        *value = GetUrlParam(text, key);
    return params;
}

std::string BuildLaunchCourseRecord(const UrlLaunchParams& params)
{
    // QJsonObject keeps its keys sorted, so the order of these inserts does not affect the
    // document.
    QJsonObject course;
    course.insert(QStringLiteral("courseDate"), Text(params.courseDate));
    course.insert(QStringLiteral("courseType"), Text(params.courseType));
    course.insert(QStringLiteral("courseUuid"), Text(params.courseUuid));
    course.insert(QStringLiteral("endTime"), Text(params.endTime));
    course.insert(QStringLiteral("enter"), true);
    course.insert(QStringLiteral("grade"), Text(params.grade));
    course.insert(QStringLiteral("startTime"), Text(params.startTime));
    course.insert(QStringLiteral("studentName"), Text(params.studentName));
    course.insert(QStringLiteral("subject"), Text(params.subject));
    return QJsonDocument(course).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace velqo
