/*
 * Builds a search header and reports searches through one signal that carries the field's text and
 * the search kind. The constructor creates the widgets, lays them out and styles them, but
 * connects nothing. The slots read the field when they are called, so the signal carries its
 * current text.
 */
#include "libuiparts/search_panel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {

SearchPanel::SearchPanel(QWidget* parent) : QFrame(parent)
{
    people_tab_ = new QPushButton(QStringLiteral("找人"), this);
    group_tab_ = new QPushButton(QStringLiteral("找组"), this);
    auto* tabs = new QButtonGroup(this);
    // Checking one tab unchecks the other, so testing people_tab_ alone is enough later.
    tabs->setExclusive(true);
    for (QPushButton* tab : {people_tab_, group_tab_}) {
        tab->setCheckable(true);
        // Both tabs share this name on purpose of styling; its spelling must match the selectors
        // in the sheet below.
        tab->setObjectName(QStringLiteral("serach_people_and_group"));
        tabs->addButton(tab);
    }
    search_edit_ = new QLineEdit(this);
    search_edit_->setPlaceholderText(QStringLiteral("请输入账号/手机号/邮箱/昵称/公司/关键字"));
    search_button_ = new QPushButton(QStringLiteral("查找"), this);
    search_button_->setObjectName(QStringLiteral("search_btn_"));

    auto* separator = new QLabel(this);
    separator->setFixedSize(1, 15);
    // QLabel is a QFrame, so the panel's QFrame gradient would cover this line too; a sheet on the
    // widget itself takes precedence.
    separator->setStyleSheet(QStringLiteral("background-color: white"));

    auto* tab_row = new QHBoxLayout;
    tab_row->addWidget(people_tab_);
    tab_row->addWidget(separator);
    tab_row->addWidget(group_tab_);
    tab_row->setContentsMargins(200, 15, 200, 15);
    auto* search_row = new QHBoxLayout;
    search_row->addWidget(search_edit_);
    search_row->addWidget(search_button_);
    search_row->setContentsMargins(20, 15, 20, 15);
    auto* panel = new QVBoxLayout(this);
    // Stretch 2 to 1 gives the tab row the larger share of spare height.
    panel->addLayout(tab_row, 2);
    panel->addLayout(search_row, 1);
    panel->setSpacing(0);
    panel->setContentsMargins(20, 0, 20, 0);

    // The gradient changes colour between 0.5 and 0.51, which gives two bands with a nearly sharp
    // border at mid-height.
    setStyleSheet(
        QStringLiteral("QPushButton {outline: none;background-color: transparent;border:1px solid "
                       "transparent;height: 60px;border-style: outset;}QPushButton#search_btn_ {height: "
                       "32px;width: 60px; color: white;background-color:#00AAE9; border-radius: "
                       "3px;border-top-left-radius: 0px;border-bottom-left-radius: 0px;}QPushButton#pressed "
                       "{color: lightgray;}QPushButton#serach_people_and_group {font: 14px; color: "
                       "white;}QPushButton#serach_people_and_group:checked {font: 19px; color: white;}QFrame "
                       "{background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,stop:0 #00AAE9, stop: 0.5 "
                       "#00AAE9, stop: 0.51 #E8F9FF stop:1 #E8F9FF);}QLineEdit {background: white;color: "
                       "black; height: 32px;border: 1px solid lightgray;selection-background-color: "
                       "rgb(51,153,255);}QLineEdit:hover {border: 1px solid #00AAE9;}QLineEdit:focus "
                       "{background:white; border:1px groove rgb(1,178,243);color: black;}"));
}

SearchPanel::~SearchPanel() = default;

void SearchPanel::sendSearchInfo()
{
    // Until a tab is checked, as right after construction, this sends the group kind.
    emit sigSendSearchInfo(search_edit_->text(), people_tab_->isChecked() ? kSearchPeople : kSearchGroups);
}

void SearchPanel::sendSearchUsers()
{
    // Selects the tab first so that it agrees with the kind sent. setChecked emits toggled but not
    // clicked, so a connection from clicked does not run this slot again.
    people_tab_->setChecked(true);
    emit sigSendSearchInfo(search_edit_->text(), kSearchPeople);
}

void SearchPanel::sendSearchGroups()
{
    group_tab_->setChecked(true);
    emit sigSendSearchInfo(search_edit_->text(), kSearchGroups);
}

// Only moves the selection; no search is sent.
void SearchPanel::SetGroupBtnStatus(bool people)
{
    (people ? people_tab_ : group_tab_)->setChecked(true);
}

void SearchPanel::mousePressEvent(QMouseEvent* event)
{
    // A click on the panel takes the focus out of the field.
    search_edit_->clearFocus();
    QWidget::mousePressEvent(event);
}

}  // namespace velqo
