#include "mirolan/constants/style_sheets.h"

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Each pair names one skin picture in its two states: "...1.png" while not
// selected and "...2.png" while selected, on the same stem.
TEST(ToolIconTable, EveryPairIsTheSamePictureInItsTwoStates)
{
    using Pair = QString(ToolIconTable::*)[2];
    const Pair members[] = {&ToolIconTable::pen1,      &ToolIconTable::pen2,    &ToolIconTable::pen3,
                            &ToolIconTable::text1,     &ToolIconTable::text2,   &ToolIconTable::text3,
                            &ToolIconTable::rectangle, &ToolIconTable::line,    &ToolIconTable::circle,
                            &ToolIconTable::eraser1,   &ToolIconTable::eraser2, &ToolIconTable::eraser3,
                            &ToolIconTable::red,       &ToolIconTable::blue,    &ToolIconTable::green,
                            &ToolIconTable::yellow,    &ToolIconTable::black,   &ToolIconTable::white};
    for (const Pair member : members) {
        const QString& normal = (TOOL_ICON_TABLE.*member)[0];
        const QString& selected = (TOOL_ICON_TABLE.*member)[1];
        EXPECT_TRUE(normal.startsWith("/default/ClassRoom/")) << normal.toStdString();
        ASSERT_TRUE(normal.endsWith("1.png")) << normal.toStdString();
        EXPECT_EQ(normal.chopped(5) + "2.png", selected);
    }
}

}  // namespace
}  // namespace velqo
