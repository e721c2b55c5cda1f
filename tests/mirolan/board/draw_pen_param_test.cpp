/*
 * Checks the value record that carries the drawing tool's settings: its defaults, that a copy
 * keeps what was set, and that Qt can create, copy and destroy it knowing only its type name.
 */
#include "mirolan/board/draw_pen_param.h"

#include "mirolan/constants/message_codes.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace velqo {
namespace {

TEST(DrawPenParam, NewRecordDescribesThePenToolWithoutAMode)
{
    const DrawPenParam param;
    EXPECT_EQ(param.toolKind, kToolPen);
    EXPECT_TRUE(param.drawMode.empty());
    EXPECT_FALSE(param.solid);
    EXPECT_EQ(param.textWidthLimit, 0);
    EXPECT_FALSE(param.color.isValid());
    EXPECT_EQ(param.pen, QPen());
    EXPECT_EQ(param.font, QFont());
}

TEST(DrawPenParam, CopyAfterAColourChangeKeepsThePreviousToolsMode)
{
    DrawPenParam param;
    param.drawMode = CODE_ELLIPSE;
    param.toolKind = kToolShape;
    param.solid = true;
    param.pen = QPen(QBrush(Qt::black), 3);
    param.pen.setColor(Qt::red);
    // Only toolKind moves on here, so the record now says colour while drawMode still says
    // ellipse. The two fields need not agree.
    param.toolKind = kToolColor;
    param.textWidthLimit = 321;
    param.font.setPixelSize(35);

    const DrawPenParam copy = param;
    EXPECT_EQ(copy.drawMode, CODE_ELLIPSE);
    EXPECT_EQ(copy.toolKind, kToolColor);
    EXPECT_TRUE(copy.solid);
    EXPECT_EQ(copy.pen.color(), QColor(Qt::red));
    EXPECT_EQ(copy.pen.width(), 3);
    EXPECT_EQ(copy.textWidthLimit, 321);
    EXPECT_EQ(copy.font.pixelSize(), 35);
}

// Queued signals find the type by the name their signature spells.
TEST(DrawPenParam, TravelsByValueUnderItsRegisteredNames)
{
    const int id = RegisterDrawPenParam();
    // Registering again must return the same id, so repeated calls do no harm.
    EXPECT_EQ(RegisterDrawPenParam(), id);
    EXPECT_EQ(QMetaType::type("DrawPenParam"), id);
    EXPECT_EQ(QMetaType::type("velqo::DrawPenParam"), id);

    DrawPenParam param;
    param.drawMode = CODE_TEXT;
    param.toolKind = kToolText;
    param.font.setPixelSize(56);
    // create() copy-constructs a record on the heap and returns an untyped pointer. The caller
    // owns it and must hand it back to destroy() with the same type id.
    void* copy = QMetaType::create(QMetaType::type("DrawPenParam"), &param);
    ASSERT_NE(copy, nullptr);
    const auto* record = static_cast<DrawPenParam*>(copy);
    EXPECT_EQ(record->drawMode, CODE_TEXT);
    EXPECT_EQ(record->font.pixelSize(), 56);
    QMetaType::destroy(id, copy);

    const QVariant value = QVariant::fromValue(param);
    EXPECT_EQ(value.userType(), id);
    EXPECT_EQ(value.value<DrawPenParam>().toolKind, kToolText);
}

}  // namespace
}  // namespace velqo
