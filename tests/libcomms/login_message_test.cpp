/*
 * Pins the wire format of the generated Login message and its registration with the protobuf
 * runtime. The expected bytes are written out by hand, so a change to a field's number or type
 * shows up here. Parsing the same bytes back must give the values that were set.
 */
#include "libcomms/protobuf/login.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LoginMessage, SerialisesOnlyNonDefaultFieldsInFieldOrder)
{
    Login login;
    EXPECT_EQ(login.SerializeAsString(), "");
    EXPECT_EQ(login.ByteSizeLong(), 0u);

    login.set_type(2);
    EXPECT_EQ(login.SerializeAsString(), std::string("\x10\x02", 2));

    login.set_reply(-1);
    login.set_phone(u8"138老师");
    const std::string bytes = login.SerializeAsString();
    const std::string phone = u8"138老师";
    // Each tag is field number * 8 + wire type: 0x0a is field 1 with a length prefix, 0x10 and
    // 0x18 are fields 2 and 3 as varints. The phone is 3 ASCII bytes plus two characters of 3
    // bytes, so its length byte is 9. -1 is sign-extended to 64 bits, which takes ten varint bytes
    // after the tag.
    const std::string expected = std::string("\x0a") + char(phone.size()) + phone +
                                 std::string("\x10\x02", 2) +
                                 std::string("\x18\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11);
    EXPECT_EQ(bytes, expected);

    Login parsed;
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    EXPECT_EQ(parsed.phone(), phone);
    EXPECT_EQ(parsed.type(), 2);
    EXPECT_EQ(parsed.reply(), -1);
}

TEST(LoginMessage, PhoneThatIsNotUtf8IsRefusedWhenParsed)
{
    // The framing is correct, a tag and length 2, but 0xff never occurs in UTF-8.
    const std::string bytes("\x0a\x02\xff\xfe", 4);
    Login parsed;
    EXPECT_FALSE(parsed.ParseFromString(bytes));
}

TEST(LoginMessage, IsRegisteredWithTheRuntimeWhenTheLibraryLoads)
{
    const google::protobuf::Descriptor* descriptor =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName("Login");
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->file()->name(), "login.proto");
    ASSERT_EQ(descriptor->field_count(), 3);
    EXPECT_EQ(descriptor->FindFieldByNumber(1)->name(), "phone");
    EXPECT_EQ(descriptor->FindFieldByNumber(2)->name(), "type");
    EXPECT_EQ(descriptor->FindFieldByNumber(3)->name(), "reply");
    const google::protobuf::Message* prototype =
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetTypeName(), "Login");
}

}  // namespace
