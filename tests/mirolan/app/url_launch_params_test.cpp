// Reading a launch link: the parameter search, the bound on the link's
// length, decoding, and the course record handed to the session store.
#include "mirolan/app/url_launch_params.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velqo {
namespace {

// The key is searched for as text followed by "=", not as a whole parameter name. That is why
// "theuser=x" answers for "user", while "userPwd=p" does not, since "user" is followed there by
// "P".
TEST(UrlLaunchParamsTest, ParameterSearchFollowsTheFirstOccurrenceOfTheKey)
{
    struct Case {
        const char* name;
        std::string url;
        std::string key;
        std::string value;
    };
    // A missing key, a key without "=" and an empty value all give an empty text, so a caller
    // cannot tell them apart.
    const std::vector<Case> cases{
        {"middle", "mirolan://a=1&user=u7&b=2", "user", "u7"},
        {"last parameter", "mirolan://a=1&user=u7", "user", "u7"},
        {"first parameter after the scheme", "mirolan://user=u7&a=1", "user", "u7"},
        {"host and query before it", "mirolan://host/path?user=u7&a=1", "user", "u7"},
        {"missing", "mirolan://a=1&b=2", "user", ""},
        {"key without =", "mirolan://user&a=1", "user", ""},
        {"empty value", "mirolan://user=&a=1", "user", ""},
        {"twice: the first wins", "mirolan://user=one&user=two&", "user", "one"},
        {"inside a longer name", "mirolan://theuser=x&user=y", "user", "x"},
        {"longer name after it", "mirolan://user=y&userPwd=p", "userPwd", "p"},
        {"value keeps its =", "mirolan://a=b=c&d=1", "a", "b=c"},
        {"never contains &", "mirolan://a=1&&b=2", "a", "1"},
        // A line break stops a value: an occurrence whose "&" lies beyond
        // it is passed over for a later one; the last resort ends there.
        {"line break before &", "mirolan://a=1\nx&a=2&", "a", "2"},
        {"line break, no later one", "mirolan://a=1\r\nx&b=2", "a", "1"},
        {"empty key", "mirolan://=1&", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetUrlParam(c.url, c.key), c.value) << c.name;
}

TEST(UrlLaunchParamsTest, AllEighteenKeysAreReadAndAMissingOneIsEmpty)
{
    // Pairs the name of a key with a pointer to the member it must fill, so that the loops below
    // can build a link and check the result by index.
    const std::vector<std::pair<std::string, std::string UrlLaunchParams::*>> keys{
        {"courseUuid", &UrlLaunchParams::courseUuid},
        {"courseDate", &UrlLaunchParams::courseDate},
        {"startTime", &UrlLaunchParams::startTime},
        {"endTime", &UrlLaunchParams::endTime},
        {"subject", &UrlLaunchParams::subject},
        {"studentName", &UrlLaunchParams::studentName},
        {"courseType", &UrlLaunchParams::courseType},
        {"studentSex", &UrlLaunchParams::studentSex},
        {"subjectVersion", &UrlLaunchParams::subjectVersion},
        {"studyStatus", &UrlLaunchParams::studyStatus},
        {"grade", &UrlLaunchParams::grade},
        {"monthPoint", &UrlLaunchParams::monthPoint},
        {"termPoint", &UrlLaunchParams::termPoint},
        {"otherPoint", &UrlLaunchParams::otherPoint},
        {"classStatus", &UrlLaunchParams::classStatus},
        {"user", &UrlLaunchParams::user},
        {"userPwd", &UrlLaunchParams::userPwd},
        {"timestemp", &UrlLaunchParams::timestemp},
    };
    ASSERT_EQ(keys.size(), 18u);
    // Every link leaves one key out in turn; values name their key, so a
    // value read under the wrong key shows.
    for (size_t left_out = 0; left_out <= keys.size(); ++left_out) {
        // In the last round left_out equals keys.size(), which matches no index, so that link
        // carries all eighteen keys.
        std::string link = "mirolan://";
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i == left_out)
                continue;
            link += keys[i].first + "=v" + std::to_string(i) + (i + 1 < keys.size() ? "&" : "");
        }
        std::string text;
        ASSERT_TRUE(DecodeLaunchLink(link, &text));
        const UrlLaunchParams params = ReadUrlLaunchParams(text);
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string expected = i == left_out ? "" : "v" + std::to_string(i);
            EXPECT_EQ(params.*(keys[i].second), expected)
                << keys[i].first << " with key " << left_out << " left out";
        }
    }
}

TEST(UrlLaunchParamsTest, DecodingComesBeforeReadingAndLeavesValidText)
{
    std::string text;
    // The nine encoded bytes of the name make three characters. The subject decodes to "a&b=c",
    // and as the search runs on decoded text, the value ends at "a" and "b" reads as a parameter
    // of its own.
    ASSERT_TRUE(DecodeLaunchLink("mirolan://studentName=%E6%9D%8E%E5%B0%8F%E6%98%8E&subject=a%26b=c", &text));
    UrlLaunchParams params = ReadUrlLaunchParams(text);
    EXPECT_EQ(params.studentName, "李小明");
    // An encoded "&" splits the value once decoded.
    EXPECT_EQ(params.subject, "a");
    // Bytes that are not UTF-8 become replacement characters, never stay raw.
    ASSERT_TRUE(DecodeLaunchLink("mirolan://user=%FF%FE&a=1", &text));
    // The bytes FF and FE each become one U+FFFD, which takes three bytes in UTF-8, so the value
    // is six bytes long.
    EXPECT_EQ(ReadUrlLaunchParams(text).user, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(UrlLaunchParamsTest, AMegabyteArgumentIsNotReadAndTheSearchStaysLinear)
{
    const std::string huge = "mirolan://courseUuid=" + std::string(1 << 20, 'x') + "&user=u";
    // Starts filled to show that a refused link clears the output: reading parameters from it
    // afterwards gives empty ones instead of those of an earlier link.
    std::string text = "left over";
    EXPECT_FALSE(DecodeLaunchLink(huge, &text));
    EXPECT_TRUE(text.empty());
    const UrlLaunchParams params = ReadUrlLaunchParams(text);
    EXPECT_TRUE(params.courseUuid.empty());
    EXPECT_TRUE(params.user.empty());
    // The search itself takes such a text without recursion.
    EXPECT_EQ(GetUrlParam(huge, "courseUuid").size(), size_t(1) << 20);
    EXPECT_EQ(GetUrlParam(huge, "user"), "u");
    std::string repeated;
    // Makes 300,000 bytes in which the key occurs 50,000 times, with a line break after each and
    // no "&" at all. A search that scanned the rest of the text again from each occurrence would
    // take quadratic time here. The last resort is the first value, which is empty.
    for (int i = 0; i < 50000; ++i)
        repeated += "user=\n";
    EXPECT_EQ(GetUrlParam(repeated, "user"), "");
    // At the bound exactly the link is read.
    std::string at_bound = "mirolan://user=u&grade=";
    // Pads grade until the link is exactly kMaxLaunchLinkBytes long, so a bound check that is off
    // by one would refuse it.
    at_bound += std::string(kMaxLaunchLinkBytes - at_bound.size(), '3');
    ASSERT_TRUE(DecodeLaunchLink(at_bound, &text));
    EXPECT_EQ(ReadUrlLaunchParams(text).user, "u");
}

TEST(UrlLaunchParamsTest, CourseRecordHoldsTheCourseParametersAsTexts)
{
    UrlLaunchParams params;
    params.courseUuid = "c-1";
    params.courseDate = "2026-12-12";
    params.startTime = "20:00";
    params.endTime = "20:45";
    params.subject = "数学";
    params.studentName = "李小明";
    params.courseType = "1";
    params.grade = "3";
    params.user = "13800000001";
    params.userPwd = "secret-hash";
    const std::string record = BuildLaunchCourseRecord(params);
    EXPECT_NE(record.find('\n'), std::string::npos) << "indented";
    const QJsonObject course = QJsonDocument::fromJson(QByteArray::fromStdString(record)).object();
    // QJsonObject gives its keys sorted, hence the alphabetical list. Comparing the full list also
    // shows that user and userPwd, though filled in above, do not enter the record.
    EXPECT_EQ(course.keys(), (QStringList{"courseDate", "courseType", "courseUuid", "endTime", "enter",
                                          "grade", "startTime", "studentName", "subject"}));
    EXPECT_EQ(course.value("courseUuid").toString(), "c-1");
    EXPECT_EQ(course.value("subject").toString(), QStringLiteral("数学"));
    EXPECT_EQ(course.value("studentName").toString(), QStringLiteral("李小明"));
    // The types matter to a reader of the record: grade must arrive as the text "3", not as the
    // number 3, whereas "enter" is a real boolean.
    EXPECT_TRUE(course.value("courseType").isString());
    EXPECT_TRUE(course.value("grade").isString());
    EXPECT_EQ(course.value("enter"), QJsonValue(true));
}

}  // namespace
}  // namespace velqo
