/*
 * Builds the updater's window, a title bar above a stack of five pages, and switches between those
 * pages. InitializeWindow has to run before the page methods and the update slot, because they use
 * the stack and labels without a check. The update slot shows the downloading page and asks
 * Owner() to start the download, while the retry slot asks it for a new version check. The student
 * window reuses all of this and changes only the skins folder and the progress bar's style through
 * virtual methods.
 */
#include "update/update_windows.h"

#include "libuiparts/image_push_button.h"
#include "update/update_model.h"
#include "update/update_presenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velqo {

namespace {

// The two stretches share the spare width equally, which keeps the widget in the middle. The row
// is made without a parent; the layout it is added to takes it over.
QHBoxLayout* Centred(QWidget* widget)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}

}  // namespace

UpdateMainWindowEx::UpdateMainWindowEx(QWidget* parent) : UpdateMainWindow(parent) {}

QString UpdateMainWindowEx::GetSkinsDirPath()
{
    return UpdateMainWindow::GetSkinsDirPath();
}

QString UpdateMainWindowEx::GetProgressBarStyleSheet()
{
    return QStringLiteral(
        "QProgressBar {border: none;background-color: rgb(169, 170, 236);height: 3px;font-size: 2px;"
        "border-radius: 2px;}QProgressBar::chunk {background-color: rgb(255, 255, 255);border-radius: 2px;}");
}

bool UpdateMainWindowEx::InitializeWindow()
{
    BuildSharedElements();

    // A widget can sit on one page only, so the downloading page needs its own title and notes
    // labels.
    title_label2_ = MakeLabel(title_label_->text(), title_label_->font());
    notes_label2_ = MakeLabel(QString(), text_font_);
    // Both copies get the same size and alignment, so title and notes stay in place when the
    // window switches from the new version page to the downloading page.
    for (QLabel* title : {title_label_, title_label2_}) {
        title->setFixedSize(340, 28);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
    }
    for (QLabel* notes : {notes_label_, notes_label2_}) {
        notes->setFixedSize(340, 200);
        notes->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        notes->setWordWrap(true);
    }
    status_label_->setFixedSize(300, 25);
    status_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress_bar_->setFixedSize(400, 5);
    progress_bar_->setTextVisible(false);
    progress_bar_->setStyleSheet(GetProgressBarStyleSheet());

    // The label and the bar are centred separately. With widths of 300 and 400, the status text
    // starts (400 - 300) / 2 = 50 pixels to the right of the bar's left end.
    auto* progress = new QVBoxLayout();
    progress->setSpacing(1);
    progress->addLayout(Centred(status_label_));
    progress->addLayout(Centred(progress_bar_));

    stack_ = new QStackedWidget(this);
    pages_[kNewVersionPage] = BuildNotesPage(title_label_, notes_label_, Centred(update_button_));
    pages_[kDownloadingPage] = BuildNotesPage(title_label2_, notes_label2_, progress);
    // The exit button belongs to the succeeded page only; the up-to-date
    // page is closed from the title bar.
    pages_[kUpToDatePage] =
        BuildResultPage(QStringLiteral("succeeded.png"), QStringLiteral("已经是最新版本"), nullptr, 80);
    pages_[kSucceededPage] =
        BuildResultPage(QStringLiteral("succeeded.png"), QStringLiteral("更新成功"), exit_button_, 0);
    pages_[kFailedPage] =
        BuildResultPage(QStringLiteral("failed.png"), QStringLiteral("更新失败"), reupdate_button_, 0);
    // Adding the pages in array order makes a page's stack index equal to its Page value,
    // kFailedPage being 4 in both. The setCurrentIndex calls and CurrentPage rely on this. The
    // stack shows the first page added until told otherwise.
    for (QWidget* page : pages_)
        stack_->addWidget(page);

    main_layout_ = new QVBoxLayout(this);
    main_layout_->addLayout(BuildTitleBar());
    main_layout_->addWidget(stack_, 1);

    connect(minimize_button_, &QPushButton::clicked, this, &UpdateMainWindow::OnMinimizeButton);
    connect(close_button_, &QPushButton::clicked, this, &UpdateMainWindow::OnCloseButton);
    connect(update_button_, &QPushButton::clicked, this, &UpdateMainWindowEx::OnUpdateButtonEx);
    connect(exit_button_, &QPushButton::clicked, this, &UpdateMainWindow::OnExitExecButton);
    connect(reupdate_button_, &QPushButton::clicked, this, &UpdateMainWindowEx::OnReUpdateButtonEx);
    return true;
}

// The page becomes the parent of both labels and of the widgets inside the layout passed as below.
// The closing stretch takes the spare height, so the content stays at the top.
QWidget* UpdateMainWindowEx::BuildNotesPage(QLabel* title, QLabel* notes, QLayout* below)
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(notes, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(column);
    layout->addLayout(below);
    layout->addStretch();
    return page;
}

// Centres picture and caption between two stretches. A null below leaves out both the button and
// the 20-pixel gap above it.
QWidget* UpdateMainWindowEx::BuildResultPage(const QString& icon, const QString& text, QWidget* below,
                                             int bottom_margin)
{
    auto* page = new QWidget(this);
    auto* picture = new QLabel(page);
    picture->setPixmap(QPixmap(skins_dir_ + QLatin1Char('/') + icon));
    picture->setStyleSheet(QStringLiteral("QLabel {background: transparent;}"));
    auto* caption = MakeLabel(text, text_font_);
    caption->setParent(page);
    auto* row = new QHBoxLayout();
    // The margin counts as part of the centred row, so picture and caption move up by half of it:
    // 80 lifts them 40 pixels compared with 0.
    row->setContentsMargins(0, 0, 0, bottom_margin);
    row->addStretch();
    row->addWidget(picture, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(caption, 0, Qt::AlignVCenter);
    row->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addLayout(row);
    if (below) {
        layout->addSpacing(20);
        layout->addLayout(Centred(below));
    }
    layout->addStretch();
    return page;
}

// Gives -1 until InitializeWindow has made the stack.
int UpdateMainWindowEx::CurrentPage() const
{
    return stack_ ? stack_->currentIndex() : -1;
}

// Fills the labels of both pages at once, so the downloading page already has the notes when
// OnUpdateButtonEx switches to it.
void UpdateMainWindowEx::ShowNewVersionPage()
{
    const QString notes = ReleaseNotes();
    notes_label_->setText(notes);
    notes_label2_->setText(notes);
    stack_->setCurrentIndex(kNewVersionPage);
}

void UpdateMainWindowEx::ShowUpToDatePage()
{
    stack_->setCurrentIndex(kUpToDatePage);
}

void UpdateMainWindowEx::ShowSucceededPage()
{
    stack_->setCurrentIndex(kSucceededPage);
}

void UpdateMainWindowEx::ShowFailedPage()
{
    stack_->setCurrentIndex(kFailedPage);
}

void UpdateMainWindowEx::OnUpdateButtonEx()
{
    // Before a check has found a newer version there is nothing to fetch.
    if (!Owner())
        return;
    // Kept so that a refused start can be undone: if StartDownload returns false, the page the
    // user came from is shown again.
    const int shown = stack_->currentIndex();
    status_label_->setText(QStringLiteral("正在收集下载信息 ..."));
    progress_bar_->setValue(0);
    stack_->setCurrentIndex(kDownloadingPage);
    if (!Owner()->StartDownload())
        stack_->setCurrentIndex(shown);
}

// A retry starts over with the version check instead of repeating the download. The page is not
// changed here.
void UpdateMainWindowEx::OnReUpdateButtonEx()
{
    if (Owner())
        Owner()->StartVersionCheck();
}

TeacherUpdateWindow::TeacherUpdateWindow(QWidget* parent) : UpdateMainWindowEx(parent) {}

StudentUpdateWindow::StudentUpdateWindow(QWidget* parent) : UpdateMainWindowEx(parent) {}

// InitializeWindow is shared with the teacher window; it picks up this style and folder through
// virtual calls.
QString StudentUpdateWindow::GetSkinsDirPath()
{
    return UpdateMainWindowEx::GetSkinsDirPath() + QStringLiteral("/stu");
}

// Differs from the base style in the bar's background colour only.
QString StudentUpdateWindow::GetProgressBarStyleSheet()
{
    return QStringLiteral(
        "QProgressBar {border: none;background-color: rgb(245, 166, 148);height: 3px;font-size: 2px;"
        "border-radius: 2px;}QProgressBar::chunk {background-color: rgb(255, 255, 255);border-radius: 2px;}");
}

}  // namespace velqo
