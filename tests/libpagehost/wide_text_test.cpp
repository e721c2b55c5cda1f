// Wide text for a page: the same QString as Qt's own conversion, whatever
// the characters.
#include "libpagehost/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velqo::test {
namespace {

TEST(WideTextTest, SameTextAsQtsConversion)
{
    const std::wstring texts[] = {
        L"",
        L"plain ascii",
        std::wstring(4096, L'x'),
        L"\u4e2d\u6587 \u00e9 \uffff \ufffd",
        L"\U0001F600 beyond the basic plane \U0010FFFF",
        L"\ufeffleading byte-order mark",
        L"inner \ufeff mark",
        std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'},  // a lone surrogate
        std::wstring{L'a', static_cast<wchar_t>(0x110000), L'b'},
        std::wstring{L'a', static_cast<wchar_t>(-1), L'b'},
        std::wstring{L'a', L'\0', L'b'},
    };
    for (const std::wstring& text : texts) {
        const QString ours = WideToQString(text);
        const QString qt = QString::fromStdWString(text);
        EXPECT_EQ(ours, qt) << "length " << text.size();
        EXPECT_EQ(ours.size(), qt.size());
    }
}

}  // namespace
}  // namespace velqo::test
