/*
 * Builds a combo box whose pop-up shows AccountItem rows. The constructor styles it and installs a
 * QListWidget as model and view. Each added row is wired so that a click closes the pop-up and a
 * delete request is passed on as a signal of the combo box, while the row itself stays in the
 * list.
 */
#include "libuiparts/account_combo_box.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/account_item.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/scroll_bar_style.h"

#include <QListWidget>

namespace velqo {

AccountComboBox::AccountComboBox(QWidget* parent) : QComboBox(parent)
{
    InitWindow();
}

AccountComboBox::~AccountComboBox() = default;

void AccountComboBox::InitWindow()
{
    const QString arrow =
        UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/Common/arrowDown.png");
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(14);
    setFont(font);
    setStyleSheet(QStringLiteral("QComboBox {border:1px solid rgb(180, 180, 180);}QComboBox "
                                 "QAbstractItemView::item {height:40px;}QComboBox::drop-down "
                                 "{width:20px;border:none;}") +
                  QStringLiteral("QComboBox::down-arrow {image:url(%1);}").arg(arrow) + ThinScrollBarStyle());
    setFixedSize(250, 25);
    list_ = new QListWidget;
    list_->setFont(font);
    // Model before view: setView would otherwise give the list the combo box's own model, which a
    // QListWidget does not accept.
    setModel(list_->model());
    setView(list_);
    setEditable(false);
}

void AccountComboBox::AddAccountItem(AccountItem* row)
{
    if (!row) {
        qWarning("AccountComboBox::AddAccountItem: no row given");
        return;
    }
    connect(row, &AccountItem::showAccount, this, &AccountComboBox::OnShowAccount);
    // AccountItem also has a slot of this name without arguments; qOverload picks the signal.
    connect(row, qOverload<QString>(&AccountItem::removeAccount), this, &AccountComboBox::RemoveAccountItem);
    // Constructing the item with list_ as its parent already appends it.
    auto* item = new QListWidgetItem(list_);
    list_->setItemWidget(item, row);
}

void AccountComboBox::OnShowAccount(QString account)
{
    setEditText(account);
    // The row consumes the click, so the list does not see it and the pop-up must be closed here.
    hidePopup();
}

}  // namespace velqo
