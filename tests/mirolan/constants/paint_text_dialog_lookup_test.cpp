/*
 * Checks that FindPaintTextDialogWindow finds a dialog by its accessible name and gives WId(0)
 * before one exists and after it is destroyed.
 */
#include "mirolan/constants/paint_text_dialog_lookup.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <memory>

namespace velqo {
namespace {

TEST(PaintTextDialogLookup, FindsTheNamedBoxOnlyWhileItExists)
{
    QDialog other;
    other.setAccessibleName("SomethingElse");
    EXPECT_EQ(FindPaintTextDialogWindow(), WId(0));

    // Never shown, so the lookup must not depend on visibility.
    auto box = std::make_unique<QDialog>();
    box->setAccessibleName(PAINT_TEXT_DIALOG_NAME);
    const WId id = FindPaintTextDialogWindow();
    EXPECT_NE(id, WId(0));
    EXPECT_EQ(id, box->winId());

    box.reset();
    EXPECT_EQ(FindPaintTextDialogWindow(), WId(0));
}

}  // namespace
}  // namespace velqo
