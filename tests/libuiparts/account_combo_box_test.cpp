/*
 * Checks the account drop-down and its rows with simulated mouse input. A click on a row sends its
 * title through showAccount and closes the pop-up, while the delete button makes the box emit
 * RemoveAccountItem and leaves the removal to its owner. Signal spies record what is sent, and the
 * row widgets are reached through the list view inside the box.
 */
#include "libuiparts/account_combo_box.h"
#include "libuiparts/account_item.h"
#include "tests/libuiparts/test_pictures.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velqo {
namespace {

// Returns a row without a parent. The list takes it over once it is added to a box; a test that
// does not add it must delete it.
AccountItem* NewRow(const QString& title)
{
    QPixmap photo(24, 24);
    photo.fill(Qt::gray);
    auto* row = new AccountItem(photo);
    row->setTitleText(title);
    return row;
}

TEST(AccountComboBox, RowClickShowsTheAccountAndClosesThePopup)
{
    AccountComboBox combo;
    EXPECT_EQ(combo.size(), QSize(250, 25));
    EXPECT_FALSE(combo.isEditable());
    AccountItem* row = NewRow("abc");
    combo.AddAccountItem(row);
    auto* list = qobject_cast<QListWidget*>(combo.view());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemWidget(list->item(0)), row);

    combo.show();
    combo.showPopup();
    ASSERT_TRUE(list->isVisible());
    // The rows are 40 pixels high whatever the row widget asks for.
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 40);

    QSignalSpy shown(row, &AccountItem::showAccount);
    test::PressAt(*row, QPoint(5, 5));
    // A press inside followed by a release outside, at x = -20, must neither choose the account
    // nor close the pop-up.
    test::ReleaseAt(*row, QPoint(-20, 5));  // released outside
    EXPECT_EQ(shown.count(), 0);
    EXPECT_TRUE(list->isVisible());

    test::ClickAt(*row, QPoint(5, 5));
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), "abc");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 1000));
}

TEST(AccountComboBox, DeleteButtonAsksTheOwnerToRemoveTheRow)
{
    AccountComboBox combo;
    combo.AddAccountItem(NewRow("first"));
    AccountItem* row = NewRow("abc");
    combo.AddAccountItem(row);
    QSignalSpy removals(&combo, &AccountComboBox::RemoveAccountItem);
    auto* remove = row->findChild<QPushButton*>();
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), "删除");
    remove->click();
    ASSERT_EQ(removals.count(), 1);
    EXPECT_EQ(removals.at(0).at(0).toString(), "abc");
    // Still two rows: the box only asks, and the row stays until the owner acts.
    EXPECT_EQ(combo.count(), 2);

    combo.AddAccountItem(nullptr);  // refused: no empty row
    EXPECT_EQ(combo.count(), 2);
}

TEST(AccountComboBox, ShowAccountOnAnEditableBoxFillsTheField)
{
    AccountComboBox combo;
    combo.OnShowAccount("ignored");  // not editable: only closes the pop-up
    EXPECT_EQ(combo.currentText(), "");
    combo.setEditable(true);
    combo.OnShowAccount("13800000000");
    EXPECT_EQ(combo.currentText(), "13800000000");
}

TEST(AccountItem, TextsArePlainAndLongDescriptionsWrap)
{
    // Markup in a title has to come back and be shown as typed, so labels with text must use the
    // plain format.
    std::unique_ptr<AccountItem> row(NewRow("<b>abc</b>"));
    row->setDescriptionText("a long description that goes on and on and on and on and on");
    EXPECT_EQ(row->titleText(), "<b>abc</b>");
    for (QLabel* label : row->findChildren<QLabel*>()) {
        // The description label is found by its text, as the labels are otherwise not told apart
        // here.
        if (label->text() == row->descriptionText()) {
            EXPECT_TRUE(label->wordWrap());
        }
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    // A right press never arms the click.
    QSignalSpy shown(row.get(), &AccountItem::showAccount);
    test::ClickAt(*row, QPoint(3, 3), Qt::RightButton);
    EXPECT_EQ(shown.count(), 0);
}

}  // namespace
}  // namespace velqo
