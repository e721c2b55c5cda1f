#include "update/update_main_window.h"

#include "libuiparts/font_manager.h"
#include "libuiparts/image_push_button.h"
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

}  // namespace

UpdateMainWindow::UpdateMainWindow(QWidget* parent) : MoveWidget(parent) {}

UpdateMainWindow::~UpdateMainWindow()
{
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
    return qobject_cast<UpdatePresenter*>(GetPresenter());
}

ImagePushButton* UpdateMainWindow::MakeButton(const QString& name, const QString& tip)
{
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

bool UpdateMainWindow::InitializeWindow()
{
    text_font_ = FontManager::GetTextFont();
    text_font_.setPointSize(11);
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
    status_label_ = MakeLabel(QStringLiteral("正在收集下载信息 ..."), text_font_);
    progress_bar_ = new QProgressBar(this);
    progress_bar_->setRange(0, 100);
    progress_bar_->setValue(0);
    return true;
}

void UpdateMainWindow::SetDownloadProgress(ulong progress, ulong total)
{
    const ulong percent = total == 0 ? 0 : qMin<ulong>(progress * 100 / total, 100);
    progress_bar_->setValue(static_cast<int>(percent));
    QString text = QStringLiteral("正在下载文件..., 已完成") + QStringLiteral(" %1%").arg(percent);
    if (percent == 100)
        text += QStringLiteral(", 请稍等!");
    status_label_->setText(text);
}

void UpdateMainWindow::paintEvent(QPaintEvent* event)
{
    DropShadowWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect body = shadowRect();
    if (background_ && !background_->isNull()) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(body), 5.0, 5.0);
        painter.setClipPath(rounded);
        painter.drawPixmap(body, *background_);
        painter.setClipping(false);
    }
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
    if (Owner())
        Owner()->StartDownload();
}

void UpdateMainWindow::OnReUpdateButton()
{
    if (Owner())
        Owner()->StartVersionCheck();
}

void UpdateMainWindow::OnExitExecButton()
{
    UpdatePresenter::RestartClient();
    close();
}

void UpdateMainWindow::OnExitButton()
{
    OnExitExecButton();
}

}  // namespace velqo
