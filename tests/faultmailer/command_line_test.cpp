/*
 * Feeds whole argument lists to ParseFaultmailerCommandLine and checks the two values it returns,
 * quit and token. The flag counts when it is spelled exactly "-json" and comes right after the
 * program name; otherwise the rest is ignored and the window opens. After the flag, missing or
 * unparsable JSON means quit.
 */
#include "faultmailer/command_line.h"

#include <gtest/gtest.h>

namespace velqo {
namespace {

TEST(FaultmailerCommandLine, OnlyJsonThatParsesOpensTheWindowAndOnlyATextTokenIsKept)
{
    struct Case {
        QStringList arguments;
        bool quit;
        QString token;
    } cases[] = {
        {{"faultmailer"}, false, ""},
        {{"faultmailer", "-json"}, true, ""},
        {{"faultmailer", "-json", ""}, true, ""},
        {{"faultmailer", "-json", "not json"}, true, ""},
        {{"faultmailer", "-json", "{\"token\": \"abc\""}, true, ""},
        {{"faultmailer", "-json", "{\"token\": \"abc\"}"}, false, "abc"},
        {{"faultmailer", "-json", "{\"token\": \"令牌\", \"x\": 1}", "ignored"}, false, "令牌"},
        {{"faultmailer", "-json", "{\"module\": \"mirolan.exe\"}"}, false, ""},
        {{"faultmailer", "-json", "{\"token\": 5}"}, false, ""},
        {{"faultmailer", "-json", "{\"token\": null}"}, false, ""},
        {{"faultmailer", "-json", "[\"token\"]"}, false, ""},
        {{"faultmailer", "-JSON", "not json"}, false, ""},
        {{"faultmailer", "--json", "{\"token\": \"abc\"}"}, false, ""},
        {{"faultmailer", "x", "-json", "not json"}, false, ""},
        // What the crash handler passes, line breaks included.
        {{"faultmailer", "-json",
          "{\n    \"module\": \"mirolan.exe\",\n    \"token\": \"qomel\",\n    \"version\": \"2.0.1.0\"\n}\n"},
         false,
         "qomel"},
    };
    // JSON that parses but holds no text token, such as the number 5, null or an array, gives an
    // empty token without quitting. The joined arguments are printed on failure to tell the rows
    // apart.
    for (const Case& c : cases) {
        const FaultmailerCommandLine line = ParseFaultmailerCommandLine(c.arguments);
        EXPECT_EQ(line.quit, c.quit) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.token, c.token) << c.arguments.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace velqo
