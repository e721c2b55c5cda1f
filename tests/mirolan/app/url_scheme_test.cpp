#include "mirolan/app/url_scheme.h"

#include <gtest/gtest.h>

#include <vector>

namespace velqo {
namespace {

TEST(UrlSchemeTest, OnlyAFirstArgumentBeginningWithThePrefixExactlyIsALaunchLink)
{
    struct Case {
        std::vector<const char*> arguments;
        bool link;
    };
    const Case cases[] = {
        {{"mirolan", "mirolan://courseUuid=1&user=2"}, true},
        {{"mirolan", "mirolan://"}, true},
        {{"mirolan", "mirolan://x", "more"}, true},
        {{"mirolan", "mirolan:/"}, false},
        {{"mirolan", "mirolan:"}, false},
        {{"mirolan", "MIROLAN://courseUuid=1"}, false},
        {{"mirolan", "Mirolan://courseUuid=1"}, false},
        {{"mirolan", "mirolanx"}, false},
        {{"mirolan", "mirolanx://a"}, false},
        {{"mirolan", " mirolan://a"}, false},
        {{"mirolan", ""}, false},
        {{"mirolan", "other", "mirolan://a"}, false},
        {{"mirolan"}, false},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        // Ends the array with a null pointer as main's argv does, without counting it: {"mirolan"}
        // gives a count of 1 and two entries. The casts above drop const from string literals, so
        // the called function may only read them.
        argv.push_back(nullptr);
        EXPECT_EQ(IsUrlSchemeLaunch(static_cast<int>(c.arguments.size()), argv.data()), c.link)
            << (c.arguments.size() > 1 ? c.arguments[1] : "(none)");
    }
    EXPECT_EQ(GetUrlSchemePrefix(), QStringLiteral("mirolan://"));
}

}  // namespace
}  // namespace velqo
