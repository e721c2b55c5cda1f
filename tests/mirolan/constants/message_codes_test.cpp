/*
 * Runs IsDrawMode over the eight codes it must accept and over ten strings it must refuse, from
 * "001" to the empty string.
 */
#include "mirolan/constants/message_codes.h"

#include <gtest/gtest.h>

namespace velqo {
namespace {

TEST(MessageCodes, OnlyTheEightDrawModeCodesAreDrawModes)
{
    // The streamed code names the culprit, since one failing line serves all eight values.
    for (const std::string& mode : {CODE_DRAW, CODE_LINE, CODE_RECTANGLE, CODE_ELLIPSE, CODE_TEXT,
                                    CODE_ERASER, CODE_RIGHT_TRIANGLE, CODE_TRIANGLE})
        EXPECT_TRUE(IsDrawMode(mode)) << mode;

    // Near misses: other codes, unpadded or padded numbers, prefixes.
    for (const std::string& other :
         {std::string("1"), std::string("001"), std::string("01 "), std::string(""), CODE_06, CODE_CLEAR_DRAW,
          CODE_32, CODE_IM, CODE_BOARD, CODE_SYSTEM_INFO})
        EXPECT_FALSE(IsDrawMode(other)) << other;
}

}  // namespace
}  // namespace velqo
