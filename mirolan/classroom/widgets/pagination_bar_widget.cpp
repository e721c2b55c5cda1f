/*
 * Shows numbered page buttons and turns button clicks, the arrows and typed numbers into page
 * changes. BuildBar makes the controls and has to run before SetPage, which uses them. Page count
 * and current page change only in SetPage: it blanks the bar, stores both values, writes numbers
 * on the buttons and lets UpdateNavigation set arrows and gaps. User actions go through SetPage
 * first and emit sigPageChanged afterwards, so listeners find the bar up to date; SetPage itself
 * emits nothing. The text on a button is the only record of the page it leads to.
 */
#include "mirolan/classroom/widgets/pagination_bar_widget.h"

#include "mirolan/constants/style_sheet_fill.h"

#include <QButtonGroup>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace velqo {
namespace {

constexpr int kMinButtonCount = 5;
constexpr int kButtonSide = 27;
constexpr int kSpacing = 10;
// Holds the fullest row: seven buttons and two gap labels with eight spaces take 9 * 27 + 8 * 10 =
// 323. The fixed width keeps the arrows in place while buttons hide and show.
constexpr int kPageFrameWidth = 325;
constexpr int kEditWidth = 56;
constexpr int kEditHeight = 44;
constexpr int kEditMargin = 7;

const char kImageFolder[] = "/default/ClassRoom/classroom_v2/";
// Of equally specific rules the later one wins, so :checked stands last and the current page keeps
// its blue under the mouse.
const char kButtonStyle[] =
    "QPushButton {color:#727a89;background-color: #f0f0f0;border-radius: 2px;}"
    "QPushButton:hover {background-color:#ffffff;border-radius: 2px;}"
    "QPushButton:pressed, QPushButton:!enabled {background-color:#d5d5d5;border-radius: 2px;}"
    "QPushButton:checked {color:#ffffff;background-color:#5e85c8;border-radius: 2px;}";
const char kGapStyle[] = "QLabel{color:#5e85c8;border:none}";
// Focus comes after hover for the same reason: while typing, the third picture stays.
const char kEditStyle[] =
    "QLineEdit {border:none;background-image:url(%1);}QLineEdit:hover {background-image:url(%2);}"
    "QLineEdit:focus {background-image:url(%3);}";

QFont BarFont()
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(14);
    return font;
}

QPushButton* MakeButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setStyleSheet(QString::fromLatin1(kButtonStyle));
    return button;
}

QLabel* MakeGapLabel(QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("..."), parent);
    label->setFixedSize(kButtonSide, kButtonSide);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(BarFont());
    label->setStyleSheet(QString::fromLatin1(kGapStyle));
    return label;
}

// Gives 0 for a blanked button, whose text is empty; 0 is no page number, so callers can test for
// it.
int NumberOn(const QAbstractButton* button)
{
    bool ok = false;
    const int number = button->text().toInt(&ok);
    return ok ? number : 0;
}

}  // namespace

// The layout has to exist before BuildBar, which adds the content frame to it.
PaginationBarWidget::PaginationBarWidget(QWidget* parent) : Widget(parent)
{
    setFixedHeight(kBarHeight);
    setStyleSheet(QStringLiteral("background-color:#e0e0e0;"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildBar();
    SetPage(0, 0);
}

QString PaginationBarWidget::ImagePath(const QString& name)
{
    return GetSkinsDirPath() + QLatin1String(kImageFolder) + name;
}

void PaginationBarWidget::BuildBar()
{
    // Deleting the frame takes its buttons, labels, edit box and button group along as children,
    // so the old pointers are dead until reassigned below. In the first build the pointer is null
    // and nothing happens.
    delete content_frame_;
    page_buttons_.clear();
    content_frame_ = new QFrame(this);
    content_frame_->setObjectName(QStringLiteral("Paginationbar"));
    layout()->addWidget(content_frame_);

    previous_button_ = MakeButton(content_frame_);
    previous_button_->setIcon(QIcon(ImagePath(QStringLiteral("last_page.png"))));
    previous_button_->setIconSize(QSize(kButtonSide, kButtonSide));
    next_button_ = MakeButton(content_frame_);
    next_button_->setIcon(QIcon(ImagePath(QStringLiteral("next_page.png"))));
    next_button_->setIconSize(QSize(kButtonSide, kButtonSide));

    auto* page_frame = new QFrame(content_frame_);
    page_frame->setFixedWidth(kPageFrameWidth);
    page_group_ = new QButtonGroup(page_frame);
    for (int i = 0; i < button_count_; ++i) {
        QPushButton* button = MakeButton(page_frame);
        button->setCheckable(true);
        button->setFont(BarFont());
        page_group_->addButton(button);
        page_buttons_.append(button);
        connect(button, &QPushButton::clicked, this, &PaginationBarWidget::OnPageChanged);
    }
    // The labels sit after the first and before the last button, where numbers can be skipped;
    // hidden ones take no room in the row.
    left_label_ = MakeGapLabel(page_frame);
    right_label_ = MakeGapLabel(page_frame);
    auto* page_row = new QHBoxLayout(page_frame);
    page_row->setContentsMargins(0, 0, 0, 0);
    page_row->setSpacing(kSpacing);
    page_row->addWidget(page_buttons_.first());
    page_row->addWidget(left_label_);
    for (int i = 1; i < button_count_ - 1; ++i)
        page_row->addWidget(page_buttons_[i]);
    page_row->addWidget(right_label_);
    page_row->addWidget(page_buttons_.last());

    page_edit_ = new QLineEdit(content_frame_);
    page_edit_->setFixedSize(kEditWidth, kEditHeight);
    page_edit_->setAlignment(Qt::AlignCenter);
    page_edit_->setTextMargins(kEditMargin, kEditMargin, kEditMargin, kEditMargin);
    page_edit_->setFont(BarFont());
    // Keeps out letters but sets no page range; GoToTypedPage checks that against the current
    // count.
    page_edit_->setValidator(new QIntValidator(page_edit_));
    page_edit_->setStyleSheet(FillStyleSheet(
        QString::fromLatin1(kEditStyle),
        {ImagePath(QStringLiteral("edit_normal.png")), ImagePath(QStringLiteral("edit_hover.png")),
         ImagePath(QStringLiteral("edit_checked.png"))}));
    page_edit_->installEventFilter(this);

    auto* content_row = new QHBoxLayout(content_frame_);
    content_row->setContentsMargins(0, 0, 0, 0);
    content_row->setSpacing(kSpacing);
    content_row->addStretch();
    content_row->addWidget(previous_button_);
    content_row->addWidget(page_frame);
    content_row->addWidget(next_button_);
    content_row->addWidget(page_edit_);
    content_row->addStretch();

    connect(previous_button_, &QPushButton::clicked, this, &PaginationBarWidget::OnLastPage);
    connect(next_button_, &QPushButton::clicked, this, &PaginationBarWidget::OnNextPage);
}

void PaginationBarWidget::SetButtonCount(int n)
{
    // A request for 3 gives 5 buttons and one for 10 gives 7. The new buttons have no numbers, so
    // the owner must call SetPage again afterwards.
    button_count_ = std::clamp(n, kMinButtonCount, kButtonCount);
    BuildBar();
    SetPage(0, 0);
}

void PaginationBarWidget::SetPagesVisible(bool visible)
{
    // Hides only the contents; the bar keeps its height and background.
    content_frame_->setVisible(visible);
}

// Puts every control into the hidden state, so that SetPage and its helpers need only show what
// the new page calls for. The texts go too, so no button keeps a stale number.
void PaginationBarWidget::ClearBar()
{
    for (QPushButton* button : page_buttons_) {
        button->hide();
        button->setText(QString());
    }
    page_edit_->clear();
    page_edit_->hide();
    left_label_->hide();
    right_label_->hide();
    previous_button_->hide();
    next_button_->hide();
}

void PaginationBarWidget::SetPage(int count, int current)
{
    ClearBar();
    if (current < 1 || count < 1) {
        page_count_ = 0;
        current_page_ = 0;
        return;
    }
    page_count_ = count;
    // SetPage(5, 9) therefore shows page 5.
    current_page_ = std::min(current, count);
    for (QWidget* shown : {static_cast<QWidget*>(page_edit_), static_cast<QWidget*>(previous_button_),
                           static_cast<QWidget*>(next_button_)}) {
        shown->show();
        shown->setEnabled(true);
    }
    // With seven buttons, up to six pages are simply numbered from the left; from seven pages on
    // the window is used, even though seven would fit.
    if (page_count_ <= button_count_ - 1) {
        for (int i = 0; i < page_count_; ++i)
            ShowButton(i, i + 1);
    } else {
        FillPageWindow();
    }
    // The button showing the current page, if any, is the checked one.
    page_group_->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, hence the switch around this loop.
    // Hidden buttons are unchecked as well, so none of them can be returned by checkedButton
    // later.
    for (QPushButton* button : page_buttons_)
        button->setChecked(!button->isHidden() && NumberOn(button) == current_page_);
    page_group_->setExclusive(true);
    UpdateNavigation();
}

void PaginationBarWidget::ShowButton(int index, int number)
{
    page_buttons_[index]->setText(QString::number(number));
    page_buttons_[index]->show();
}

// With more pages than buttons: the first and the last page stay, the
// buttons between show a window around the current page. Buttons are
// counted from 1 below, as b1 .. bN.
void PaginationBarWidget::FillPageWindow()
{
    const int n = button_count_;
    const int c = current_page_;
    const int total = page_count_;
    auto show = [this](int b, int number) { ShowButton(b - 1, number); };
    show(n, total);
    // Near the start, with 7 buttons, 20 pages and page 2: b1 to b5 show 1 to 5, b6 stays hidden
    // and b7 shows 20.
    if (c < n - 2 && c <= (n - 1) / 2) {
        for (int b = 1; b <= n - 2; ++b)
            show(b, b);
    } else if (c < n - 2) {
        for (int b = 1; b <= n - 2; ++b)
            show(b, b + 1);
    } else if (c >= total - 2) {
        // Near the end, with 7 buttons, 20 pages and page 18: b1 shows 1, b2 to b5 show 16 to 19,
        // b6 stays hidden and b7 shows 20.
        show(1, 1);
        for (int b = 2; b <= n - 2; ++b)
            show(b, total - n + 1 + b);
    } else {
        // The current page sits on b((N + 1) / 2).
        show(1, 1);
        // With 7 buttons and page 10 of 20, b2 to b6 show 8 to 12 and page 10 is on b4.
        for (int b = 2; b <= n - 1; ++b)
            show(b, c + b - (n + 1) / 2);
    }
}

void PaginationBarWidget::UpdateNavigation()
{
    previous_button_->setEnabled(current_page_ > 1);
    next_button_->setEnabled(current_page_ < page_count_);
    // Without a window no numbers are left out, and ClearBar has already hidden both labels.
    if (page_count_ <= button_count_ - 1)
        return;
    // A gap label stands where numbers are left out.
    int first_middle = 0;
    int last_middle = 0;
    for (int i = 1; i < button_count_ - 1; ++i) {
        // isHidden tells whether the button itself was hidden, so this also works before the bar
        // is on screen, when isVisible would be false for all.
        if (page_buttons_[i]->isHidden())
            continue;
        const int number = NumberOn(page_buttons_[i]);
        first_middle = first_middle ? first_middle : number;
        last_middle = number;
    }
    // A difference of 1 means neighbours: for 1, 16 to 19, 20 the left gap shows (16 - 1 = 15) and
    // the right does not (20 - 19 = 1).
    left_label_->setVisible(first_middle - NumberOn(page_buttons_.first()) > 1);
    right_label_->setVisible(page_count_ - last_middle > 1);
}

void PaginationBarWidget::OnPageChanged()
{
    // The exclusive group has already checked the clicked button when clicked is emitted. A click
    // on the current page leaves it checked and emits sigPageChanged again.
    QAbstractButton* checked = page_group_->checkedButton();
    const int number = checked ? NumberOn(checked) : 0;
    if (number < 1)
        return;
    SetPage(page_count_, number);
    emit sigPageChanged(current_page_);
}

// The buttons are disabled at the ends; a direct call there changes nothing
// (the bar would otherwise be blanked for page 0).
void PaginationBarWidget::OnLastPage()
{
    if (current_page_ <= 1 || page_count_ < 1)
        return;
    SetPage(page_count_, current_page_ - 1);
    emit sigPageChanged(current_page_);
}

void PaginationBarWidget::OnNextPage()
{
    if (current_page_ >= page_count_)
        return;
    SetPage(page_count_, current_page_ + 1);
    emit sigPageChanged(current_page_);
}

void PaginationBarWidget::GoToTypedPage()
{
    // Empty or unreadable text becomes 0 and is dropped like any number outside 1 to page_count_;
    // the box is emptied either way.
    const int number = page_edit_->text().toInt();
    page_edit_->clear();
    if (number < 1 || number > page_count_)
        return;
    SetPage(page_count_, number);
    emit sigPageChanged(current_page_);
}

bool PaginationBarWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event still goes on to the base class and the edit box.
    if (watched == page_edit_ && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            GoToTypedPage();
    }
    return Widget::eventFilter(watched, event);
}

}  // namespace velqo
