#include "mirolan/session/student_login_widget.h"

#include "mirolan/session/login_labels.h"

#include "libuiparts/center_window.h"
#include "libuiparts/image_push_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velqo {

namespace {

const int kFormWidth = 200;
const int kIconAndSpacing = 34;

}  // namespace

StudentLoginWidget::StudentLoginWidget(QWidget* parent) : LoginWidgetEx(parent) {}

QString StudentLoginWidget::GetSkinsDirPath()
{
    return LoginWidgetEx::GetSkinsDirPath() + QStringLiteral("/stu");
}

bool StudentLoginWidget::InitializeWindow()
{
    setFocus();
    setWindowTitle(QStringLiteral("Mirolan"));
    LoadSkin(QStringLiteral("/bk_v2_0_stu.png"));
    setFixedSize(background_.size() + QSize(10, 10));
    auto* loading = new BackgroundLabel(this);
    loading->SetBackgroundImage(skin_folder_ + "/loading_bk.png");
    loading->setAlignment(Qt::AlignCenter);
    CreateControls(StudentLook(), loading, new HyperlinkLabel2(QStringLiteral("忘记密码？"), this));
    login_button_->setDisabledImage(skin_folder_ + "/login_disabled.png");
    BuildStudentLayout();
    ConnectControls();
    CenterWindow(this);
    return true;
}

void StudentLoginWidget::BuildStudentLayout()
{
    // The narrow form leaves the account field the width beside its icon.
    account_edit_->setFixedSize(kFormWidth - kIconAndSpacing, 30);
    password_edit_->setFixedSize(150, 30);
    forget_link_->setFixedSize(100, 20);

    auto* frame = new QFrame(this);
    frame->setFixedWidth(kFormWidth);
    form_ = new QVBoxLayout(frame);
    form_->setAlignment(Qt::AlignTop | Qt::AlignRight);
    form_->setContentsMargins(0, 0, 0, 0);
    form_->addLayout(AccountRow());
    form_->addWidget(account_line_);
    form_->addLayout(PasswordRow());
    form_->addWidget(password_line_);
    auto* error_and_remember = new QWidget(frame);
    error_and_remember->setFixedHeight(30);
    error_and_remember->setLayout(ErrorAndRememberRow());
    error_and_remember->layout()->setContentsMargins(0, 0, 0, 0);
    form_->addWidget(error_and_remember);
    form_->addSpacing(15);
    form_->addLayout(LoginRow());
    form_->addSpacing(25);
    form_->addWidget(forget_link_, 0, Qt::AlignHCenter);

    auto* column = new QVBoxLayout;
    column->addWidget(frame, 0, Qt::AlignRight);
    column->addStretch();
    column->setContentsMargins(0, 0, 55, 50);
    auto* top = new QVBoxLayout(this);
    top->addLayout(title_row_);
    top->addSpacing(90);
    top->addLayout(column);
}

}  // namespace velqo
