/*
 * Builds and paints the updater's window and hands its clicks on. InitializeWindow creates the
 * shared widgets, lays them out, shows the new-version state and connects the buttons; later page
 * changes only alter the text, picture and visibility of those same widgets. Release notes and the
 * kind of failure are fetched from the presenter at the moment they are needed, and the download
 * and retry buttons call back into it.
 */
#include "update/update_main_window.h"

#include "libuiparts/font_manager.h"
#include "libuiparts/image_push_button.h"
#include "update/update_model.h"
#include "update/update_presenter.h"
#include "update/updater_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velqo {

namespace {

const char kLabelStyle[] = "QLabel {background: transparent;color: rgb(255, 255, 255);}";
const char kCollectingText[] = "正在收集下载信息 ...";

}  // namespace

UpdateMainWindow::UpdateMainWindow(QWidget* parent) : MoveWidget(parent) {}

UpdateMainWindow::~UpdateMainWindow()
{
    // The pixmaps are not QObjects, so no parent frees them, unlike the widgets created with this
    // window as parent. Both are still null if the shared elements were never built, which delete
    // accepts.
    delete background_;
    delete logo_;
}

QString UpdateMainWindow::GetApplicationDirPath()
{
    return UpdaterProgramDir();
}

QString UpdateMainWindow::GetSkinsDirPath()
{
    return Dialog::GetSkinsDirPath() + QStringLiteral("/default/update");
}

UpdatePresenter* UpdateMainWindow::Owner()
{
    // Null when no presenter is set or when it is of another type, so callers have to test the
    // result.
    return qobject_cast<UpdatePresenter*>(GetPresenter());
}

ImagePushButton* UpdateMainWindow::MakeButton(const QString& name, const QString& tip)
{
    // The name carries its own leading slash and skins_dir_ must already be set: "/close" becomes
    // the skins folder plus "/close_normal.png", "/close_hover.png" and "/close_pressed.png".
    auto* button = new ImagePushButton(skins_dir_ + name + QStringLiteral("_normal.png"),
                                       skins_dir_ + name + QStringLiteral("_hover.png"),
                                       skins_dir_ + name + QStringLiteral("_pressed.png"), this);
    button->setCursor(Qt::PointingHandCursor);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}

QLabel* UpdateMainWindow::MakeLabel(const QString& text, const QFont& font)
{
    auto* label = new QLabel(text, this);
    label->setStyleSheet(QLatin1String(kLabelStyle));
    label->setFont(font);
    label->setContentsMargins(0, 0, 0, 0);
    return label;
}

void UpdateMainWindow::BuildSharedElements()
{
    setWindowTitle(QStringLiteral("Mirolan升级"));
    // The shadow is drawn inside the widget, so its width counts twice, left and right. With a
    // shadow of 10 the window is 560 + 20 = 580 wide.
    setFixedSize(kBodyWidth + 2 * shadowWidth(), kBodyHeight + 2 * shadowHeight());
    setRoundedSize(5.0f);
    text_font_ = FontManager::GetTextFont();
    text_font_.setPointSize(11);
    // Has to come before the pixmaps and the MakeButton calls below, which build their paths from
    // it.
    skins_dir_ = GetSkinsDirPath();
    background_ = new QPixmap(skins_dir_ + QStringLiteral("/background.png"));
    logo_ = new QPixmap(skins_dir_ + QStringLiteral("/logo.png"));

    minimize_button_ = MakeButton(QStringLiteral("/minimize"), QStringLiteral("最小化"));
    close_button_ = MakeButton(QStringLiteral("/close"), QStringLiteral("关闭"));
    update_button_ = MakeButton(QStringLiteral("/tch_v2/new"));
    reupdate_button_ = MakeButton(QStringLiteral("/tch_v2/re-update"));
    exit_button_ = MakeButton(QStringLiteral("/tch_v2/exit_exec"));

    QFont title_font = FontManager::GetTitleFont();
    title_font.setPointSize(13);
    title_label_ = MakeLabel(QStringLiteral("升级说明"), title_font);
    notes_label_ = MakeLabel(QString(), text_font_);
    status_label_ = MakeLabel(QString::fromUtf8(kCollectingText), text_font_);
    progress_bar_ = new QProgressBar(this);
    // The range matches the percentages that SetDownloadProgress computes.
    progress_bar_->setRange(0, 100);
    progress_bar_->setValue(0);
}

bool UpdateMainWindow::InitializeWindow()
{
    // The order is fixed: laying out, showing and connecting all dereference the widgets created
    // here.
    BuildSharedElements();
    BuildOnePage();
    ShowOnePageElements(true, true, false, false);

    connect(minimize_button_, &QPushButton::clicked, this, &UpdateMainWindow::OnMinimizeButton);
    connect(close_button_, &QPushButton::clicked, this, &UpdateMainWindow::OnCloseButton);
    connect(update_button_, &QPushButton::clicked, this, &UpdateMainWindow::OnUpdateButton);
    connect(reupdate_button_, &QPushButton::clicked, this, &UpdateMainWindow::OnReUpdateButton);
    // The exit button doubles as the cancel button beside "new": either
    // way the user goes back to the client.
    connect(exit_button_, &QPushButton::clicked, this, &UpdateMainWindow::OnExitButton);
    return true;
}

void UpdateMainWindow::BuildOnePage()
{
    title_label_->setFixedWidth(340);
    title_label_->setMinimumHeight(28);
    title_label_->setAlignment(Qt::AlignCenter);
    title_label_->setWordWrap(true);
    notes_label_->setFixedSize(340, 200);
    notes_label_->setWordWrap(true);
    status_label_->setFixedSize(300, 25);
    status_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress_bar_->setFixedSize(400, 5);
    progress_bar_->setTextVisible(false);

    // Hidden buttons take no room, so the row holds whichever are shown.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(20);
    buttons->addStretch();
    buttons->addWidget(update_button_);
    buttons->addWidget(reupdate_button_);
    buttons->addWidget(exit_button_);
    buttons->addStretch();

    // Passing this installs the layout on the window. The button row and the title bar become its
    // children when added, so neither is deleted by hand.
    main_layout_ = new QVBoxLayout(this);
    main_layout_->setSpacing(0);
    main_layout_->addLayout(BuildTitleBar());
    main_layout_->addWidget(title_label_, 0, Qt::AlignHCenter);
    main_layout_->addWidget(notes_label_, 0, Qt::AlignHCenter);
    main_layout_->addSpacing(10);
    main_layout_->addLayout(buttons);
    main_layout_->addWidget(status_label_, 0, Qt::AlignHCenter);
    main_layout_->addSpacing(1);
    main_layout_->addWidget(progress_bar_, 0, Qt::AlignHCenter);
    main_layout_->addStretch();
}

QLayout* UpdateMainWindow::BuildTitleBar()
{
    // Created without a parent: the caller has to add the returned layout to another one, which
    // then owns it.
    title_layout_ = new QHBoxLayout();
    title_layout_->addStretch();
    title_layout_->addWidget(minimize_button_, 0, Qt::AlignRight);
    title_layout_->addSpacing(20);
    title_layout_->addWidget(close_button_, 0, Qt::AlignRight);
    title_layout_->setContentsMargins(0, 10, 20, 0);
    title_layout_->setAlignment(Qt::AlignTop);
    return title_layout_;
}

void UpdateMainWindow::ShowOnePageElements(bool update, bool exit, bool retry, bool progress)
{
    // Every call sets all five widgets, so nothing of the previous state stays visible. Minimize
    // and close are left alone and remain usable in each state.
    update_button_->setVisible(update);
    exit_button_->setVisible(exit);
    reupdate_button_->setVisible(retry);
    status_label_->setVisible(progress);
    progress_bar_->setVisible(progress);
}

void UpdateMainWindow::ShowOnePageResult(const QString& icon, const QString& text)
{
    title_label_->setText(text);
    notes_label_->setAlignment(Qt::AlignCenter);
    // A label holds either text or a picture. Setting the picture drops the release notes, and
    // setText in ShowNewVersionPage drops the picture again, which is why each also sets its own
    // alignment.
    notes_label_->setPixmap(QPixmap(skins_dir_ + QLatin1Char('/') + icon));
}

QString UpdateMainWindow::ReleaseNotes()
{
    UpdatePresenter* owner = Owner();
    return owner && owner->Model() ? owner->Model()->GetVersionInfo().detail : QString();
}

void UpdateMainWindow::ShowNewVersionPage()
{
    title_label_->setText(QStringLiteral("升级说明"));
    notes_label_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    notes_label_->setText(ReleaseNotes());
    ShowOnePageElements(true, true, false, false);
}

void UpdateMainWindow::ShowUpToDatePage()
{
    ShowOnePageResult(QStringLiteral("succeeded.png"), QStringLiteral("已经是最新版本"));
    ShowOnePageElements(false, true, false, false);
}

void UpdateMainWindow::ShowSucceededPage()
{
    ShowOnePageResult(QStringLiteral("succeeded.png"), QStringLiteral("更新成功"));
    ShowOnePageElements(false, true, false, false);
}

void UpdateMainWindow::ShowFailedPage()
{
    UpdatePresenter* owner = Owner();
    // The network text needs a presenter that has recorded a connection failure; without a
    // presenter, or after another kind of failure, the text with the number is shown.
    const QString text = owner && owner->GetNetworkFailed() == 1
                             ? QStringLiteral("网络连接失败")
                             : QStringLiteral("错误码: %1\n请退出后重新更新").arg(1);
    ShowOnePageResult(QStringLiteral("failed.png"), text);
    ShowOnePageElements(false, false, true, false);
}

void UpdateMainWindow::SetDownloadProgress(ulong progress, ulong total)
{
    // A total of 0 gives 0 instead of a division by zero. The division rounds down, so 3 of 8
    // gives 300 / 8 = 37, and the cap turns 9 of 8 (112) into 100.
    const ulong percent = total == 0 ? 0 : qMin<ulong>(progress * 100 / total, 100);
    progress_bar_->setValue(static_cast<int>(percent));
    QString text = QStringLiteral("正在下载文件..., 已完成") + QStringLiteral(" %1%").arg(percent);
    // At 100 the update is not over: the presenter still has to install the files, hence the
    // request to wait.
    if (percent == 100)
        text += QStringLiteral(", 请稍等!");
    status_label_->setText(text);
}

void UpdateMainWindow::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so that the background and logo end up on top of it.
    DropShadowWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect body = shadowRect();
    if (background_ && !background_->isNull()) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(body), 5.0, 5.0);
        // Clipping gives the square picture its round corners. It is lifted afterwards so that the
        // logo is not cut by it.
        painter.setClipPath(rounded);
        painter.drawPixmap(body, *background_);
        painter.setClipping(false);
    }
    // The logo keeps 50 pixels from the right edge: in a window 600 wide, where right() is 599, a
    // logo 100 wide starts at 599 - 100 - 50 = 449.
    if (logo_ && !logo_->isNull())
        painter.drawPixmap(rect().right() - logo_->width() - 50, 230, *logo_);
}

void UpdateMainWindow::OnMinimizeButton()
{
    showMinimized();
}

void UpdateMainWindow::OnCloseButton()
{
    close();
}

void UpdateMainWindow::OnCancelButton()
{
    close();
}

void UpdateMainWindow::OnUpdateButton()
{
    // Before a check has found a newer version there is nothing to fetch.
    UpdatePresenter* owner = Owner();
    if (!owner)
        return;
    status_label_->setText(QStringLiteral("正在检查文件, 请稍等..."));
    progress_bar_->setValue(0);
    ShowOnePageElements(false, false, false, true);
    // StartDownload refuses while a worker runs or when the last check reported no newer version.
    // The buttons hidden just above then have to come back, or the user would be left with an idle
    // progress bar.
    if (!owner->StartDownload())
        ShowOnePageElements(true, true, false, false);
}

void UpdateMainWindow::OnReUpdateButton()
{
    UpdatePresenter* owner = Owner();
    if (!owner)
        return;
    title_label_->setStyleSheet(
        QStringLiteral("QLabel {background: transparent;color: rgb(252, 66, 41);border: 1px solid red;}"));
    title_label_->setText(QStringLiteral("升级说明"));
    // Takes away the failure picture that ShowOnePageResult put into this label.
    notes_label_->clear();
    status_label_->setText(QString::fromUtf8(kCollectingText));
    progress_bar_->setValue(0);
    ShowOnePageElements(false, false, false, true);
    // No new check, no new result: the failure stays on show.
    if (!owner->StartVersionCheck())
        ShowFailedPage();
}

void UpdateMainWindow::OnExitExecButton()
{
    // A static call, so the client is started even when the window has no presenter.
    UpdatePresenter::RestartClient();
    close();
}

void UpdateMainWindow::OnExitButton()
{
    OnExitExecButton();
}

}  // namespace velqo
