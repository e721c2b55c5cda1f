/*
 * Builds the notice and turns its three buttons into dialog result codes. InitUI runs once from
 * the constructor, creates the widgets and connects each button to its slot; each slot ends the
 * modal run through done with its own code. The withdraw and repeat slots also emit a signal
 * first, but whoever runs the notice can rely on the code alone, as RemoteHelp does.
 */
#include "mirolan/support/remote_notify_widget.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/font_manager.h"
#include "mirolan/support/remote_help_title_bar.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqo {

namespace {

const char kButtonStyle[] =
    "QPushButton{background-color: #5e85c8;border-radius: 6px;color: #FFFFFF;min-width: 130px;min-height: "
    "40px;}QPushButton:pressed{background-color: #4b6aa0;}QPushButton:hover{background-color: "
    "#7e9dd3;}QPushButton:disabled{background-color: #dadada;}";

QPushButton* MakeButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(FontManager::GetFont(FontManager::kFont14));
    button->setStyleSheet(QLatin1String(kButtonStyle));
    return button;
}

QLabel* MakeAdvice(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(FontManager::GetFont(FontManager::kFont14));
    // Lets a long sentence break into lines instead of widening the notice.
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel{color: #505151;}"));
    return label;
}

}  // namespace

RemoteNotifyWidget::RemoteNotifyWidget(QWidget* parent) : MoveWidget(parent)
{
    InitUI();
}

void RemoteNotifyWidget::InitUI()
{
    setWindowFlags(windowFlags() | Qt::Tool);
    setMinimumSize(360, 316);
    skins_ = UiDirectoryManager()->GetSkinsDirPath();

    main_frame_ = new QFrame(this);
    main_frame_->setObjectName(QStringLiteral("remotenotifywnd_mainwidget"));
    // Selected by object name, so that the labels inside, which are QFrames as well, keep their
    // own look.
    main_frame_->setStyleSheet(QStringLiteral(
        "QFrame#remotenotifywnd_mainwidget{background: #ffffff;border: 0px;border-radius: 5px;}"));
    const RemoteHelpTitleBar title =
        BuildRemoteHelpTitleBar(main_frame_, QStringLiteral("remotenotifywnd_titlewidget"), skins_);
    close_button_ = title.close;

    // A heading with a picture in front: an unticked box whose indicator is
    // the picture.
    auto* heading = new QCheckBox(QStringLiteral("系统小哥暂未应答，建议尝试以下两个方案"), main_frame_);
    heading->setFont(FontManager::GetFont(FontManager::kFont14));
    // The indicator has one picture and no rule for the checked state, so a click on the heading
    // does not change the picture.
    heading->setStyleSheet(
        QStringLiteral("QCheckBox{color: #8e96a5; font-size: 14px;}QCheckBox::indicator{width: "
                       "26px;height: 29px;image: url(%1)}")
            .arg(skins_ + QStringLiteral("/default/remotehelp/emoji.png")));

    cancel_button_ = MakeButton(QStringLiteral("撤回请求"), main_frame_);
    retry_button_ = MakeButton(QStringLiteral("再次请求"), main_frame_);

    // Has no parent yet; frame_layout takes it over in addLayout below. The heading and the advice
    // span both columns, and the two buttons share the last row.
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(0);
    grid_->setVerticalSpacing(20);
    grid_->setContentsMargins(20, 20, 10, 20);
    grid_->setAlignment(Qt::AlignTop);
    grid_->addWidget(heading, 0, 0, 1, 2);
    grid_->addWidget(
        MakeAdvice(QStringLiteral("1.您填写的远程ID和密码可能有误，可尝试再次请求。"), main_frame_), 1, 0, 1,
        2);
    grid_->addWidget(
        MakeAdvice(QStringLiteral("2.请查看【设置】>【用户帮助】，问题若已解决，请撤回请求。"), main_frame_),
        2, 0, 1, 2);
    grid_->addWidget(cancel_button_, 3, 0, Qt::AlignCenter);
    grid_->addWidget(retry_button_, 3, 1, Qt::AlignCenter);

    auto* frame_layout = new QVBoxLayout(main_frame_);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    frame_layout->setSpacing(0);
    frame_layout->addWidget(title.frame);
    frame_layout->addLayout(grid_);

    outer_layout_ = new QVBoxLayout(this);
    outer_layout_->addWidget(main_frame_);

    connect(close_button_, &QPushButton::clicked, this, &RemoteNotifyWidget::OnExit);
    connect(cancel_button_, &QPushButton::clicked, this, &RemoteNotifyWidget::OnBtnCancelClicked);
    connect(retry_button_, &QPushButton::clicked, this, &RemoteNotifyWidget::OnBtnRetryClicked);
}

void RemoteNotifyWidget::OnBtnCancelClicked(bool bchecked)
{
    Q_UNUSED(bchecked);
    // Emitted before done, so a directly connected slot runs while the notice is still open.
    emit SigCancelRemoteHelp();
    done(QMessageBox::Abort);
}

void RemoteNotifyWidget::OnBtnRetryClicked(bool bchecked)
{
    Q_UNUSED(bchecked);
    emit SigRetryRemoteHelp();
    // RemoteHelp begins the new request from this code, after deleting the notice, since its Start
    // does nothing while a window is open.
    done(QMessageBox::Retry);
}

void RemoteNotifyWidget::OnExit()
{
    // RemoteHelp takes no action on this code, so the request stays pending and the next press
    // asks for its state again.
    done(QMessageBox::Close);
}

}  // namespace velqo
