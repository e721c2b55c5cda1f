#include "mirolan/session/login_widget_ex.h"

#include "mirolan/session/local_server_closer.h"
#include "mirolan/session/login_labels.h"
#include "mirolan/session/login_presenter.h"

#include "libuiparts/center_window.h"
#include "libuiparts/gif_icon.h"
#include "libuiparts/image_push_button.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace velqo {

namespace {

const int kWindowWidth = 1080;
const int kWindowHeight = 610;
const int kFormWidth = 300;

QFont YaheiPoints(int points)
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPointSize(points);
    return font;
}

QFont YaheiPixels(int pixels)
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(pixels);
    return font;
}

QProgressBar* Underline(const QString& style, QWidget* parent)
{
    auto* line = new QProgressBar(parent);
    line->setFixedHeight(1);
    line->setTextVisible(false);
    line->setStyleSheet(style);
    return line;
}

}  // namespace

LoginWindow::LoginWindow(QWidget* parent) : MoveWidget(parent) {}

const char LoginWidgetEx::kEmptyAccountText[] = "手机号为空!";
const char LoginWidgetEx::kEmptyPasswordText[] = "密码为空!";
const char LoginWidgetEx::kRoleRefusedText[] = "您的账号没有该角色身份，请更换角色!";
const char LoginWidgetEx::kNetworkErrorText[] = "网络异常!";
const char LoginWidgetEx::kAccountErrorText[] = "账号错误";

LoginWidgetEx::LoginWidgetEx(QWidget* parent) : LoginWindow(parent) {}

LoginWidgetEx::~LoginWidgetEx()
{
    CloseLocalServerOfApplication();
}

QString LoginWidgetEx::GetSkinsDirPath()
{
    return Dialog::GetSkinsDirPath() + QStringLiteral("/default/LoginForm");
}

QString LoginWidgetEx::GetAccountRegExp()
{
    return QStringLiteral("^\\d{0,11}$");
}

LoginWidgetEx::Look LoginWidgetEx::TeacherLook()
{
    return Look{
        QStringLiteral("QLineEdit {border: none;background-color: transparent;color: rgb(255, 255, 255);}"),
        QStringLiteral("QProgressBar {border: none;background: rgb(184, 182, 237)}QProgressBar::chunk "
                       "{border: none;background:#1DAD2C;}"),
        QStringLiteral("QCheckBox {color: rgb(255, 255, 255)}")};
}

LoginWidgetEx::Look LoginWidgetEx::StudentLook()
{
    return Look{
        QStringLiteral("QLineEdit {border: none;background-color: transparent;color: rgb(127, 117, 117);}"),
        QStringLiteral("QProgressBar {border: none;background: rgb(252, 197, 184)}QProgressBar::chunk "
                       "{border: none;background:#1DAD2C;}"),
        QStringLiteral("QCheckBox {color: rgb(127, 117, 117)}")};
}

bool LoginWidgetEx::InitializeWindow()
{
    setFocus();
    setWindowTitle(QStringLiteral("Mirolan"));
    setFixedSize(kWindowWidth, kWindowHeight);
    LoadSkin(QStringLiteral("/bk_v2_0.png"));
    auto* loading = new QLabel(this);
    CreateControls(TeacherLook(), loading, new HyperlinkLabel(QStringLiteral("忘记密码？"), this));
    BuildTeacherLayout();
    ConnectControls();
    CenterWindow(this);
    return true;
}

void LoginWidgetEx::LoadSkin(const QString& background_file)
{
    skin_folder_ = GetSkinsDirPath();
    background_ = QPixmap(skin_folder_ + background_file);
}

void LoginWidgetEx::CreateControls(const Look& look, QLabel* loading, QPushButton* forget_link)
{
    CreateTitleRow();

    account_edit_ = new QLineEdit(this);
    account_edit_->setPlaceholderText(QStringLiteral("手机号"));
    account_edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(GetAccountRegExp()), account_edit_));
    password_edit_ = new QLineEdit(this);
    password_edit_->setPlaceholderText(QStringLiteral("密码"));
    password_edit_->setEchoMode(QLineEdit::Password);
    for (QLineEdit* edit : {account_edit_, password_edit_}) {
        edit->setFont(YaheiPoints(10));
        edit->setStyleSheet(look.edit_style);
    }
    account_line_ = Underline(look.underline_style, this);
    password_line_ = Underline(look.underline_style, this);

    remember_box_ = new QCheckBox(QStringLiteral("记住密码"), this);
    remember_box_->setFont(YaheiPoints(8));
    remember_box_->setCursor(Qt::PointingHandCursor);
    remember_box_->setStyleSheet(
        look.check_box_color +
        QStringLiteral("QCheckBox::indicator:unchecked {image: url(%1);}QCheckBox::indicator:unchecked:hover "
                       "{image: url(%2);}QCheckBox::indicator:checked {image: url(%3);}")
            .arg(skin_folder_ + "/unchecked_normal.png", skin_folder_ + "/unchecked_hover.png",
                 skin_folder_ + "/checked_normal.png"));

    error_row_ = new QFrame(this);
    error_row_->setFixedHeight(30);
    error_icon_ = new QLabel(error_row_);
    error_icon_->setPixmap(QPixmap(skin_folder_ + "/error_tips.png"));
    error_text_ = new QLabel(error_row_);
    error_text_->setFont(YaheiPixels(12));
    error_text_->setStyleSheet(QStringLiteral("color: rgb(255, 148, 156);"));
    auto* error_layout = new QHBoxLayout(error_row_);
    error_layout->setContentsMargins(0, 0, 0, 0);
    error_layout->addWidget(error_icon_);
    error_layout->addWidget(error_text_);
    error_row_->hide();

    login_button_ = new ImagePushButton(skin_folder_ + "/login_normal.png", skin_folder_ + "/login_hover.png",
                                        skin_folder_ + "/login_pressed.png", this);
    login_button_->setCursor(Qt::PointingHandCursor);

    loading_ = loading;
    auto* movie = new QMovie(skin_folder_ + "/loading.gif", QByteArray(), loading_);
    loading_->hide();
    PlayWhileVisible(loading_, movie);

    forget_link_ = forget_link;
    forget_link_->setFont(YaheiPoints(10));
    forget_link_->setCursor(Qt::PointingHandCursor);
}

void LoginWidgetEx::CreateTitleRow()
{
    minimize_button_ =
        new ImagePushButton(skin_folder_ + "/minimize_normal.png", skin_folder_ + "/minimize_hover.png",
                            skin_folder_ + "/minimize_pressed.png", this);
    minimize_button_->setToolTip(QStringLiteral("最小化"));
    close_button_ = new ImagePushButton(skin_folder_ + "/close_normal.png", skin_folder_ + "/close_hover.png",
                                        skin_folder_ + "/close_pressed.png", this);
    close_button_->setToolTip(QStringLiteral("关闭"));
    title_row_ = new QHBoxLayout;
    title_row_->addStretch();
    for (ImagePushButton* button : {minimize_button_, close_button_}) {
        button->setCursor(Qt::PointingHandCursor);
        title_row_->addWidget(button);
    }
    title_row_->setAlignment(Qt::AlignTop);
    title_row_->setContentsMargins(0, 5, 8, 0);
    title_row_->setSpacing(0);
}

QHBoxLayout* LoginWidgetEx::AccountRow()
{
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(skin_folder_ + "/account_tag_normal.png"));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->setContentsMargins(0, 1, 0, 0);
    row->addWidget(icon);
    row->addWidget(account_edit_);
    row->addStretch();
    return row;
}

QHBoxLayout* LoginWidgetEx::PasswordRow()
{
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(skin_folder_ + "/password_tag_normal.png"));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(icon);
    row->addWidget(password_edit_);
    row->addStretch();
    return row;
}

QHBoxLayout* LoginWidgetEx::ErrorAndRememberRow()
{
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignRight);
    row->addWidget(error_row_);
    row->addWidget(remember_box_);
    return row;
}

QHBoxLayout* LoginWidgetEx::LoginRow()
{
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignHCenter);
    row->addWidget(login_button_);
    row->addWidget(loading_);
    return row;
}

void LoginWidgetEx::BuildTeacherLayout()
{
    account_edit_->setFixedSize(230, 30);
    password_edit_->setFixedSize(150, 30);
    forget_link_->setFixedSize(100, 20);
    forget_link_->setContentsMargins(0, 0, 200, 0);

    auto* welcome = new QLabel(this);
    welcome->setPixmap(QPixmap(skin_folder_ + "/welcome.png"));
    auto* frame = new QFrame(this);
    frame->setFixedWidth(kFormWidth);
    form_ = new QVBoxLayout(frame);
    form_->setAlignment(Qt::AlignTop | Qt::AlignRight);
    form_->setContentsMargins(0, 0, 38, 0);
    form_->addSpacing(20);
    form_->addWidget(welcome, 0, Qt::AlignHCenter);
    form_->addSpacing(60);
    form_->addLayout(AccountRow());
    form_->addWidget(account_line_);
    form_->addSpacing(20);
    form_->addLayout(PasswordRow());
    form_->addWidget(password_line_);
    auto* error_and_remember = new QWidget(frame);
    error_and_remember->setFixedHeight(30);
    error_and_remember->setLayout(ErrorAndRememberRow());
    error_and_remember->layout()->setContentsMargins(0, 0, 0, 0);
    form_->addWidget(error_and_remember);
    form_->addSpacing(30);
    form_->addLayout(LoginRow());
    form_->addSpacing(60);
    form_->addWidget(forget_link_, 0, Qt::AlignHCenter);

    auto* column = new QVBoxLayout;
    column->addStretch();
    column->addWidget(frame, 0, Qt::AlignRight);
    column->setContentsMargins(0, 0, 0, 80);
    auto* top = new QVBoxLayout(this);
    top->addLayout(title_row_);
    top->addLayout(column);
}

void LoginWidgetEx::ConnectControls()
{
    connect(minimize_button_, &QPushButton::clicked, this, &LoginWidgetEx::OnMinimizeWidget);
    connect(close_button_, &QPushButton::clicked, this, &LoginWidgetEx::OnCloseWidget);
    connect(login_button_, &QPushButton::clicked, this, &LoginWidgetEx::OnLoginButton);
    connect(forget_link_, &QPushButton::clicked, this, &LoginWidgetEx::OnForgetPassword);
    connect(account_edit_, &QLineEdit::textChanged, this, &LoginWidgetEx::OnAccountEditChanged);
    connect(password_edit_, &QLineEdit::textChanged, this, &LoginWidgetEx::OnPasswordEditChanged);
}

void LoginWidgetEx::ShowLoginSucceeded() {}

void LoginWidgetEx::ShowLoginFailed()
{
    error_row_->show();
    loading_->hide();
    login_button_->show();
}

void LoginWidgetEx::SetAccount(const QString& account)
{
    account_edit_->setText(account);
}

void LoginWidgetEx::SetPassword(const QString& password)
{
    password_edit_->setText(password);
}

void LoginWidgetEx::SetRememberPassword(bool remember)
{
    remember_box_->setChecked(remember);
}

bool LoginWidgetEx::IsRememberPassword() const
{
    return remember_box_->isChecked();
}

void LoginWidgetEx::SetLoggingIn(bool logging_in)
{
    logging_in_ = logging_in;
}

LoginInfo LoginWidgetEx::GetLoginInfo() const
{
    return LoginInfo{account_edit_->text(), password_edit_->text()};
}

QString LoginWidgetEx::ErrorText(int code, const QString& message)
{
    switch (code) {
        case 116:
        case 117:
            return message;
        case 132:
        case 133:
        case 134:
            return QString::fromUtf8(kRoleRefusedText);
        case 600:
        case 601:
        case 602:
            return QString::fromUtf8(kNetworkErrorText);
        default:
            return QString::fromUtf8(kAccountErrorText);
    }
}

void LoginWidgetEx::ShowErrorMessage(int code, const QString& message)
{
    error_text_->setText(ErrorText(code, message));
}

void LoginWidgetEx::OnMinimizeWidget()
{
    showMinimized();
}

void LoginWidgetEx::OnCloseWidget()
{
    CloseLocalServerOfApplication();
    close();
}

bool LoginWidgetEx::CheckInput()
{
    error_text_->clear();
    const char* missing = account_edit_->text().isEmpty()    ? kEmptyAccountText
                          : password_edit_->text().isEmpty() ? kEmptyPasswordText
                                                             : nullptr;
    if (!missing)
        return true;
    error_text_->setText(QString::fromUtf8(missing));
    error_row_->show();
    return false;
}

void LoginWidgetEx::OnLoginButton()
{
    if (!CheckInput())
        return;
    error_row_->hide();
    login_button_->hide();
    loading_->show();
    if (auto* presenter = qobject_cast<LoginPresenter*>(GetPresenter()))
        presenter->OnLogin(this);
}

void LoginWidgetEx::OnForgetPassword()
{
    if (auto* presenter = qobject_cast<LoginPresenter*>(GetPresenter()))
        presenter->OnForgetPassword();
}

void LoginWidgetEx::OnAccountEditChanged(QString)
{
    error_row_->hide();
}

void LoginWidgetEx::OnPasswordEditChanged(QString) {}

void LoginWidgetEx::OnMaximizeWidget()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void LoginWidgetEx::mouseMoveEvent(QMouseEvent* event)
{
    if (isMaximized())
        return;
    LoginWindow::mouseMoveEvent(event);
}

void LoginWidgetEx::keyPressEvent(QKeyEvent* event)
{
    // The main Return key only; the keypad's Enter is not a login.
    if (event->key() == Qt::Key_Return && !logging_in_)
        OnLoginButton();
    LoginWindow::keyPressEvent(event);
}

void LoginWidgetEx::paintEvent(QPaintEvent* event)
{
    LoginWindow::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(shadowRect(), background_);
}

}  // namespace velqo
