/*
 * Keeps a fixed set of tab buttons and opens or closes boards by showing or hiding them; buttons
 * are created only in SetBoardCount. A tab's id is its index in tabs_ and close_buttons_ and its
 * id in both button groups, so all four must be filled together. Clicks come through the groups to
 * the slots, which change the tabs first and then emit the signals. Checking a tab from code emits
 * no click, so each slot decides itself what the outside hears.
 */
#include "mirolan/classroom/widgets/white_board_bar_widget.h"

#include "mirolan/constants/style_sheet_fill.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

namespace velqo {
namespace {

// The registry's largest limit (a student's); a wild count from outside
// never builds thousands of buttons.
constexpr int kMaxTabs = 100;
// 64 pixels with a tab height of 40; the create button below gets 81.
constexpr int kTabWidth = WhiteBoardBarWidget::kTabHeight + 24;
constexpr int kCreateWidth = WhiteBoardBarWidget::kTabHeight + 41;
constexpr int kCloseSide = 10;
constexpr int kCloseMargin = 2;

const char kImageFolder[] = "/default/ClassRoom/classroom_v2/";
const char kTabStyle[] =
    "QPushButton {border:solid #848896;border-right-width:1px;background-color:#4f5469;image:url(%1);}"
    "QPushButton:hover {background-color:#656c85;}QPushButton:checked {background-color:#282b37;}";
const char kCreateStyle[] =
    "QPushButton {border:solid #848896;border-right-width:1px;background-color:#4f5469;image:url(%1);}"
    "QPushButton:hover {background-color:#656c85;}QPushButton:pressed {background-color:#282b37;}";
const char kCloseStyle[] =
    "QPushButton {border:none;background-color:transparent;image:url(%1);}"
    "QPushButton:hover{image:url(%2);}QPushButton:pressed{image:url(%3);}";

}  // namespace

WhiteBoardBarWidget::WhiteBoardBarWidget(QWidget* parent, BoardCounts counts)
    : Widget(parent), counts_(std::move(counts))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Needs the layout from above, since the new frame is added to it. max_boards is asked only
    // here, whereas open_count is asked again at each create click.
    SetBoardCount(counts_.max_boards ? counts_.max_boards() : kDefaultMaxBoards);
}

QString WhiteBoardBarWidget::ImagePath(const QString& name)
{
    return GetSkinsDirPath() + QLatin1String(kImageFolder) + name;
}

int WhiteBoardBarWidget::OpenCount() const
{
    return counts_.open_count ? counts_.open_count() : GetVisibleBoardCount();
}

void WhiteBoardBarWidget::SetBoardCount(int n)
{
    // A count of -2 becomes 0 and 250 becomes 100. With 0 only the create button is left, and a
    // click on it reports the limit.
    const int count = std::clamp(n, 0, kMaxTabs);
    // Takes the old tabs, close buttons, both groups and their connections with it, as all are
    // children of the frame. The lists hold bare pointers and must be emptied along with it.
    delete frame_;
    tabs_.clear();
    close_buttons_.clear();
    frame_ = new QFrame(this);
    frame_->setStyleSheet(QStringLiteral("QFrame{background-color:#4f5469;}"));
    layout()->addWidget(frame_);
    tab_group_ = new QButtonGroup(frame_);
    close_group_ = new QButtonGroup(frame_);
    auto* row = new QHBoxLayout(frame_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int id = 0; id < count; ++id) {
        QPushButton* close = nullptr;
        QPushButton* tab = MakeButton(frame_, kTabWidth, &close);
        tab->setCheckable(true);
        // Picture numbers start at 1, so tab 0 uses whiteboard1.png.
        tab->setStyleSheet(FillStyleSheet(QString::fromLatin1(kTabStyle),
                                          {ImagePath(QStringLiteral("whiteboard%1.png").arg(id + 1))}));
        tab_group_->addButton(tab, id);
        // Registered under the tab's own id, so a click in the close group says directly which tab
        // to close.
        close_group_->addButton(close, id);
        tab->installEventFilter(this);
        tabs_.append(tab);
        close_buttons_.append(close);
        row->addWidget(tab);
    }
    // MakeButton always builds a close button; this one joins neither the list nor the group and
    // stays hidden.
    QPushButton* unused_close = nullptr;
    create_button_ = MakeButton(frame_, kCreateWidth, &unused_close);
    create_button_->setStyleSheet(FillStyleSheet(QString::fromLatin1(kCreateStyle),
                                                 {ImagePath(QStringLiteral("whiteboard_create.png"))}));
    row->addWidget(create_button_);
    row->addStretch();
    connect(tab_group_, &QButtonGroup::idClicked, this, &WhiteBoardBarWidget::OnWhiteBoardChanged);
    connect(close_group_, &QButtonGroup::idClicked, this, &WhiteBoardBarWidget::OnCloseWhiteBoard);
    connect(create_button_, &QPushButton::clicked, this, &WhiteBoardBarWidget::OnCreateWhiteBoard);
    ShowBoards({0}, 0);
}

// Every button carries a small close button in its top-right corner, shown
// while the pointer is over a tab.
QPushButton* WhiteBoardBarWidget::MakeButton(QWidget* parent, int width, QPushButton** close)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(width, kTabHeight);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(kCloseMargin, kCloseMargin, kCloseMargin, kCloseMargin);
    *close = new QPushButton(button);
    (*close)->setFixedSize(kCloseSide, kCloseSide);
    (*close)->setStyleSheet(FillStyleSheet(
        QString::fromLatin1(kCloseStyle),
        {ImagePath(QStringLiteral("close_normal.png")), ImagePath(QStringLiteral("close_hover.png")),
         ImagePath(QStringLiteral("close_pressed.png"))}));
    layout->addWidget(*close, 0, Qt::AlignRight | Qt::AlignTop);
    (*close)->hide();
    return button;
}

void WhiteBoardBarWidget::ShowBoards(const std::vector<int>& ids, int checked)
{
    for (QPushButton* tab : tabs_)
        tab->hide();
    if (ids.empty() || !IsTabId(checked))
        return;
    for (int id : ids)
        if (IsTabId(id))
            tabs_[id]->show();
    // The group is exclusive, so this also unchecks the previous tab. No SigIndexChanged follows.
    tabs_[checked]->setChecked(true);
}

int WhiteBoardBarWidget::GetVisibleBoardCount() const
{
    // isHidden() rather than isVisible(): a tab still counts as open while the whole bar or its
    // window is not on screen.
    return int(std::count_if(tabs_.begin(), tabs_.end(), [](QPushButton* tab) { return !tab->isHidden(); }));
}

int WhiteBoardBarWidget::GetCheckedBoard() const
{
    return tab_group_ ? tab_group_->checkedId() : -1;
}

bool WhiteBoardBarWidget::IsBoardVisible(int id) const
{
    return IsTabId(id) && !tabs_[id]->isHidden();
}

QPushButton* WhiteBoardBarWidget::GetTab(int id) const
{
    return IsTabId(id) ? tabs_[id] : nullptr;
}

QPushButton* WhiteBoardBarWidget::GetCloseButton(int id) const
{
    return IsTabId(id) ? close_buttons_[id] : nullptr;
}

void WhiteBoardBarWidget::ClearChecked()
{
    QAbstractButton* checked = tab_group_->checkedButton();
    if (!checked)
        return;
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // this one step.
    tab_group_->setExclusive(false);
    checked->setChecked(false);
    tab_group_->setExclusive(true);
}

void WhiteBoardBarWidget::CloseBoard(int id)
{
    OnCloseWhiteBoard(id);
}

void WhiteBoardBarWidget::OnWhiteBoardChanged(int index)
{
    // Qt checks the tab before the click arrives. Clicking the tab that is already checked passes
    // as well and emits the signal again.
    if (index == tab_group_->checkedId())
        emit SigIndexChanged(index, true);
}

void WhiteBoardBarWidget::OnCreateWhiteBoard()
{
    // The count can include coursewares: with three tabs, one whiteboard and two coursewares reach
    // the limit although two tabs are still hidden.
    if (OpenCount() >= tabs_.size()) {
        emit SigCreateBoardLimite();
        return;
    }
    // Reuses the lowest free id: with tabs 0 and 2 open the new board is 1. Only SigCreateBoard
    // tells of it, not SigIndexChanged.
    for (int id = 0; id < tabs_.size(); ++id) {
        if (tabs_[id]->isHidden()) {
            tabs_[id]->show();
            tabs_[id]->setChecked(true);
            emit SigCreateBoard(id);
            return;
        }
    }
}

void WhiteBoardBarWidget::OnCloseWhiteBoard(int index)
{
    if (!IsTabId(index))
        return;
    // Noted before SigIndexClose is emitted, as a handler may change the tabs in the meantime.
    const bool was_checked = tab_group_->checkedId() == index;
    tabs_[index]->hide();
    // Hidden explicitly so that the tab does not come back with its close button showing.
    close_buttons_[index]->hide();
    emit SigIndexClose(index);
    if (!was_checked)
        return;
    // The check passes to the lowest open tab: with 0, 1 and 2 open and 2 checked, closing 2
    // checks 0 and emits SigIndexChanged(0, false). After the last tab only SigIndexClose is sent.
    for (int id = 0; id < tabs_.size(); ++id) {
        if (!tabs_[id]->isHidden()) {
            tabs_[id]->setChecked(true);
            emit SigIndexChanged(id, false);
            return;
        }
    }
}

bool WhiteBoardBarWidget::eventFilter(QObject* watched, QEvent* event)
{
    const auto tab = std::find(tabs_.begin(), tabs_.end(), watched);
    const int id = tab == tabs_.end() ? -1 : int(tab - tabs_.begin());
    if (id >= 0 && event->type() == QEvent::Enter)
        close_buttons_[id]->show();
    else if (id >= 0 && event->type() == QEvent::Leave)
        close_buttons_[id]->hide();
    // The event is only observed and goes on to the base class, so the tab still gets its own
    // hover handling.
    return Widget::eventFilter(watched, event);
}

}  // namespace velqo
