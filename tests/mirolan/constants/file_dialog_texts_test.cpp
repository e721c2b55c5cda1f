#include "mirolan/constants/file_dialog_texts.h"

#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QStandardPaths>

namespace velqo {
namespace {

// The test main moves HOME to a private folder after start-up; the desktop
// path must still be the one seen when the program started.
TEST(FileDialogTexts, DesktopPathIsTakenAtStartUp)
{
    const QString now = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_TRUE(now.startsWith(test::TestEnvironment::Root()));
    EXPECT_FALSE(DESKTOP_PATH.isEmpty());
    EXPECT_NE(DESKTOP_PATH, now);
}

TEST(FileDialogTexts, FiltersSplitIntoQtFileDialogEntries)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(IMAGE_FILE_FILTER);
    EXPECT_EQ(dialog.nameFilters(),
              QStringList({"Images (*.png *.bmp *.jpg *.jpeg *.gif)", "All files (*.*)"}));
    dialog.setNameFilter(DOCUMENT_FILE_FILTER);
    EXPECT_EQ(dialog.nameFilters().size(), 5);
    EXPECT_EQ(dialog.nameFilters().last(), "All files(*.*)");
}

}  // namespace
}  // namespace velqo
