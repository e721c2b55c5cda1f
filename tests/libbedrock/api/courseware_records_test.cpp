/*
 * Checks the courseware replies and requests at the level of single fields. The reply tests wrap
 * raw JSON in an envelope, or write the whole reply out, then run Deserialize and compare the
 * record. The request tests fill a writer's record in place and compare the exact text from
 * Serialize.
 */
#include "libbedrock/api/courseware_replies.h"

#include <gtest/gtest.h>

#include <string>

namespace velqo {
namespace {

// The data is raw JSON, so it can be an array, an object, null or a quoted text.
std::string Reply(const std::string& data)
{
    return R"({"hasError":false,"code":200,"message":"","data":)" + data + "}";
}

// Data that is no array gives an empty list and still parses. Elements that are no objects are not
// skipped: [5,null] gives two records with default fields. The courseware list and the page list
// share these rules, so each text goes through both parsers.
TEST(CoursewareListResponseTest, DataShapes)
{
    struct Case {
        const char* data;
        size_t count;
    };
    const Case cases[] = {{"[]", 0}, {"null", 0}, {"{}", 0}, {"\"x\"", 0}, {"[5,null]", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        CoursewareListResponseEx list;
        CoursewareImgListResponseEx images;
        ASSERT_TRUE(list.Deserialize(Reply(c.data).c_str()));
        ASSERT_TRUE(images.Deserialize(Reply(c.data).c_str()));
        const auto coursewares = list.GetParseObject().get_data();
        const auto pages = images.GetParseObject().get_data();
        ASSERT_EQ(coursewares.size(), c.count);
        ASSERT_EQ(pages.size(), c.count);
        for (const Courseware& cw : coursewares) {
            EXPECT_EQ(cw.coursewareUuid, "");
            EXPECT_EQ(cw.pageNum, 0u);
            EXPECT_EQ(cw.updateTime, 0u);
        }
        for (const CoursewareImage& page : pages) {
            EXPECT_EQ(page.imageMd5, "");
            EXPECT_EQ(page.width, 0u);
        }
    }
    // A reply without the data key is a case of its own, apart from data that is null.
    CoursewareListResponseEx missing;
    ASSERT_TRUE(missing.Deserialize(R"({"hasError":false})"));
    EXPECT_TRUE(missing.GetParseObject().data.empty());
}

// The second reply is appended to the first, and the repeated uuid "a" is not merged, so three
// records remain. Numbers are taken from text ("12" gives 12) and rounded (2.5 gives 3). The
// updateTime is wider than 32 bits here, and -1 becomes 0.
TEST(CoursewareListResponseTest, FieldsAndAccumulation)
{
    CoursewareListResponseEx parser;
    ASSERT_TRUE(parser.Deserialize(Reply(R"([{"coursewareUuid":"a","teacherUuid":"t",
        "coursewareUrl":"u","coursewareName":"课件.pptx","pageNum":"12","converStatus":2.5,
        "updateTime":6000000000123},{"coursewareUuid":"a"}])")
                                       .c_str()));
    ASSERT_TRUE(parser.Deserialize(Reply(R"([{"coursewareUuid":"b","updateTime":-1}])").c_str()));
    const auto& list = parser.GetParseObject().data;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].coursewareName, "课件.pptx");
    EXPECT_EQ(list[0].pageNum, 12u);
    EXPECT_EQ(list[0].converStatus, 3u);
    EXPECT_EQ(list[0].updateTime, 6000000000123u);
    EXPECT_TRUE(list[0].coursewareImages.empty());
    EXPECT_EQ(list[1].coursewareUuid, "a");
    EXPECT_EQ(list[2].coursewareUuid, "b");
    EXPECT_EQ(list[2].updateTime, 0u);
}

// A height given as text is converted, "600" to 600, and a null imageMd5 reads as empty.
TEST(CoursewareImgListResponseTest, ReadsPagesInOrder)
{
    CoursewareImgListResponseEx parser;
    ASSERT_TRUE(parser.Deserialize(Reply(R"([{"coursewareImageUuid":"p1","coursewareUuid":"c",
        "imageUrl":"http://h/1.png","imageMd5":"abc","imageName":"1.png","width":800,"height":"600"},
        {"coursewareImageUuid":"p2","imageMd5":null}])")
                                       .c_str()));
    const auto& pages = parser.GetParseObject().data;
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].imageUrl, "http://h/1.png");
    EXPECT_EQ(pages[0].imageMd5, "abc");
    EXPECT_EQ(pages[0].imageName, "1.png");
    EXPECT_EQ(pages[0].width, 800u);
    EXPECT_EQ(pages[0].height, 600u);
    EXPECT_EQ(pages[1].coursewareImageUuid, "p2");
    EXPECT_EQ(pages[1].imageMd5, "");
}

// The numbers of this reply are signed, unlike those in the list: converStatus -1 stays -1. The
// updateTime has only 32 bits, so 6000000000 is clamped to INT32_MAX, where the list keeps
// 6000000000123 whole.
TEST(CoursewareInfoResponseTest, SignedNumbersAndShape)
{
    CoursewareInfoResponseEx parser;
    ASSERT_TRUE(parser.Deserialize(Reply(R"({"coursewareUuid":"c","coursewareName":"n",
        "pageNum":"4","converStatus":-1,"updateTime":6000000000})")
                                       .c_str()));
    const CoursewareInfoResponse::Data d = parser.GetParseObject().get_data();
    EXPECT_EQ(d.coursewareUuid, "c");
    EXPECT_EQ(d.pageNum, 4);
    EXPECT_EQ(d.converStatus, -1);
    EXPECT_EQ(d.updateTime, INT32_MAX);

    // An array as data parses but fills no field.
    CoursewareInfoResponseEx array;
    ASSERT_TRUE(array.Deserialize(Reply("[]").c_str()));
    EXPECT_EQ(array.GetParseObject().data.coursewareUuid, "");
}

// The response declares its own hasError and message besides those of its base, and the parser
// fills its own.
TEST(CoursewareImgResponseTest, OwnEnvelopeShadowsTheInheritedOne)
{
    CoursewareImgResponseEx parser;
    ASSERT_TRUE(parser.Deserialize(R"({"hasError":true,"code":0,"message":"Integrity verify failed",
        "data":{"coursewarePath":"p","coursewareUrl":"u","width":800,"height":600,"courseware_id":"c"}})"));
    const CoursewareImgResponse r = parser.GetParseObject();
    EXPECT_TRUE(r.hasError);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.message, "Integrity verify failed");
    // Seen through the base, the same object shows the inherited fields, which still hold false
    // and an empty text. Code that takes a HttpResponseBase reference therefore does not see this
    // failure.
    const HttpResponseBase& inherited = r;
    EXPECT_FALSE(inherited.get_hasError());
    EXPECT_EQ(inherited.get_message(), "");
    const CoursewareImgResponse::Data d = r.get_data();
    EXPECT_EQ(d.coursewarePath, "p");
    EXPECT_EQ(d.coursewareUrl, "u");
    EXPECT_EQ(d.width, 800u);
    EXPECT_EQ(d.height, 600u);
    EXPECT_EQ(d.courseware_id, "c");
}

// Data that is a text leaves the fields empty without failing the parse. The delete reply reads
// its code whatever object comes as data.
TEST(UploadCoursewareResponseTest, ObjectOnly)
{
    UploadCoursewareResponseEx parser;
    ASSERT_TRUE(parser.Deserialize(R"({"data":{"coursewareUuid":"a","coursewareName":"b"}})"));
    EXPECT_EQ(parser.GetParseObject().data.coursewareUuid, "a");
    EXPECT_EQ(parser.GetParseObject().data.coursewareName, "b");
    UploadCoursewareResponseEx text;
    ASSERT_TRUE(text.Deserialize(R"({"data":"a"})"));
    EXPECT_EQ(text.GetParseObject().data.coursewareUuid, "");
    DeleteCoursewareResponseEx removal;
    EXPECT_TRUE(removal.Deserialize(R"({"hasError":true,"code":3,"data":{"x":1}})"));
    EXPECT_EQ(removal.GetParseObject().code, 3);
}

// Writers leave Deserialize to a subclass.
template <typename Base>
class Writer : public Base {
public:
    bool Deserialize(const char*) override { return false; }
};

// The keys written are not always the field names: coursewareUuid goes out as coursewareId. Some
// fields are not written at all: originalName and md5_ are set here but missing from the expected
// texts. Comparing the whole text catches an added key as well as a renamed one.
TEST(CoursewareRequestWriterTest, WriterKeysDifferFromMeta)
{
    Writer<CoursewareImgListRequestEx> list;
    list.GetParseObjectRef().set_token("t");
    list.GetParseObjectRef().set_coursewareUuid("c");
    EXPECT_EQ(list.Serialize(), R"({"coursewareId":"c","token":"t"})");

    Writer<UploadCoursewareRequestEx> upload;
    upload.GetParseObjectRef().set_token("t");
    upload.GetParseObjectRef().set_file("/f");
    upload.GetParseObjectRef().set_originalName("o");
    EXPECT_EQ(upload.Serialize(), R"({"file":"/f","token":"t"})");

    Writer<CoursewareImgRequestEx> image;
    image.GetParseObjectRef().set_coursewareImgUrl_("u");
    image.GetParseObjectRef().set_coursewareImgPath_("p");
    image.GetParseObjectRef().set_md5_("m");
    EXPECT_EQ(image.Serialize(), R"({"coursewareImgPath":"p","coursewareImgUrl":"u"})");

    // The token is not set here or in the next writer, and is written as an empty text.
    Writer<DeleteCoursewareRequestEx> removal;
    removal.GetParseObjectRef().set_coursewareId("d");
    EXPECT_EQ(removal.Serialize(), R"({"coursewareId":"d","token":""})");
    Writer<CoursewareListRequestEx> all;
    EXPECT_EQ(all.Serialize(), R"({"token":""})");
}

TEST(CoursewareImageTest, SevenValueConstructorOrder)
{
    // Width and height are both numbers, and the others are all texts, so the compiler would not
    // notice two swapped arguments; different values make a swap visible.
    const CoursewareImage image("i", "c", "u", 800, 600, "md5", "1.png");
    EXPECT_EQ(image.width, 800u);
    EXPECT_EQ(image.height, 600u);
    EXPECT_EQ(image.imageMd5, "md5");
    EXPECT_EQ(image.imageName, "1.png");
}

}  // namespace
}  // namespace velqo
