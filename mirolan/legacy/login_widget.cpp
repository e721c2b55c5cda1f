/*
 * Takes one login from the form to the stored session. The constructor opens the account table,
 * builds the controls and refills them from the last row saved for the current role. OnLogin
 * checks both fields and starts a timer, timerEvent sends the request to BackendServer, and
 * OnLoginResponse either brings the form back with an error or fills the login record and ends the
 * dialog with accept. logging_in_ and login_timer_ together tell how far an attempt has got, while
 * role_ selects the input rule, the request and the saved row.
 */
#include "mirolan/legacy/login_widget.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/session/login_model.h"
#include "mirolan/session/login_user_record.h"
#include "mirolan/session/staff_login_widget.h"
#include "mirolan/session/user_action_start.h"
#include "mirolan/session/user_manager.h"

#include "libuiparts/account_combo_box.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/font_manager.h"

#include "libcomms/internet_state.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/identifiers.h"
#include "libbedrock/time_stamps.h"
#include "libbedrock/user_dao.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace velqo {

namespace {

// These numbers are also saved as decimal text in the usertype of an account row, so renumbering
// them would make existing rows load for the wrong role.
constexpr int kTeacherRole = 0;
constexpr int kStudentRole = 1;
constexpr int kFirstStaffRole = 2;
constexpr int kLastStaffRole = 5;
// Equals the longest account a teacher or student can type, so the bar is full at the eleventh
// digit.
constexpr int kAccountBarMaximum = 11;
constexpr int kPasswordBarMaximum = 6;
constexpr int kRoleBoxArrowRoom = 30;
// An exclusive bound: the loop in FitRoleTexts stops above it, so 10 is the smallest size tried.
constexpr int kSmallestRolePixels = 9;

bool IsStaffRole(int role)
{
    return role >= kFirstStaffRole && role <= kLastStaffRole;
}

// Sizes are in pixels, like the font-size values of the style sheets, so both scale alike.
QFont YaheiPixels(int pixels)
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(pixels);
    return font;
}

// The font-size here takes precedence over setFont, so the two edits show 14 pixel text although
// BuildForm gives them a 16 pixel font. kErrorStyle names no size, so the error labels keep their
// 16 pixels.
const char kFieldStyle[] = "QLineEdit{border:none;font-size: 14px;color: #666666;}";
const char kErrorStyle[] = "QLabel{margin-left:8px; color:red;}";

}  // namespace

const char LoginWidget::kGreenBarStyle[] =
    "QProgressBar {border: none; background:#EEEEEE}QProgressBar::chunk {border: none; background:#1DAD2C;}";
const char LoginWidget::kRedBarStyle[] =
    "QProgressBar{border: none; background:#EEEEEE}QProgressBar::chunk{border: none;background:red;}";

// Supplies both the type sent with a staff login and the userType of the reset address. A role
// outside 0 to 5 gives an empty string rather than an error, so callers get no other sign of a bad
// role.
std::string GetUserTypeCode(int role)
{
    switch (role) {
        case 0:
            return "TEACHER";
        case 1:
            return "STUDENT";
        case 2:
            return "MONITOR";
        case 3:
            return "CC";
        case 4:
            return "CR";
        case 5:
            return "TA";
        default:
            return std::string();
    }
}

QString LoginWidget::SloganText()
{
    return QStringLiteral("用心上好每一节课");
}

LoginWidget::LoginWidget(QWidget* parent, InternetState* monitor)
    : MoveWidget(parent),
      record_(std::make_unique<MirolanUser>()),
      users_(std::make_unique<UserDao>()),
      config_path_(LoginModel::DefaultConfigPath()),
      monitor_(monitor ? monitor : InternetState::GetInstance())
{
    // The table has to be there before SearchLast below and the lookups BuildWindow makes.
    users_->Connect();
    users_->CreateTable();
    role_ = UserManager::GetInstance()->GetRole();
    users_->SearchLast(std::to_string(role_), *record_);
    BuildWindow();
    // Read after BuildWindow, which may replace role_, though only one staff role with another.
    // The box lists staff roles alone, so teachers and students get the password reset button in
    // its place.
    const bool staff = IsStaffRole(role_);
    role_box_->setVisible(staff);
    forget_button_->setVisible(!staff);
}

LoginWidget::~LoginWidget()
{
    monitor_->exit();
    disconnect(monitor_, nullptr, this, nullptr);
}

QString LoginWidget::GetSkinsDirPath()
{
    return Dialog::GetSkinsDirPath() + QStringLiteral("/default/LoginForm");
}

// The order matters here. The fixed size comes first because both build methods centre controls
// with width(), the role is settled before the validator and the saved account are chosen by it,
// and the signals are connected last so that filling the box and the fields runs none of the
// slots.
void LoginWidget::BuildWindow()
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setFixedSize(1069, 600);
    setWindowTitle(QStringLiteral("Mirolan"));
    setWindowIcon(
        QIcon(UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/LoginForm/logo.png")));
    BuildHeader();
    BuildForm();
    for (int role = kFirstStaffRole; role <= kLastStaffRole; ++role)
        role_box_->addItem(GetRoleDisplayName(role), role);
    FitRoleTexts();
    // A staff user starts with the staff role of the newest saved row, whatever role UserManager
    // held. With role 2 and a newest usertype of "4", role_ becomes 4; with "1", or with text that
    // is no number, it stays 2.
    if (IsStaffRole(role_)) {
        MirolanUser newest;
        bool ok = false;
        const int last = users_->Last(newest) ? QString::fromStdString(newest.usertype).toInt(&ok) : -1;
        // A row of no staff role keeps the role: it has no row in the box.
        if (ok && IsStaffRole(last))
            role_ = last;
    }
    // findData gives -1 for a teacher or student, as the box has no such row, and the selection is
    // then left alone.
    const int row = role_box_->findData(role_);
    if (row >= 0)
        role_box_->setCurrentIndex(row);
    SetAccountValidator();
    // Publishes the role settled above, which OnForgerPassword later reads back from UserManager.
    UserManager::GetInstance()->SetRole(role_);
    LoadLastUser();
    ConnectControls();
    monitor_->start();
}

void LoginWidget::FitRoleTexts()
{
    // The box keeps its width; its text gets smaller until every role name
    // fits beside the arrow.
    QFont font = role_box_->font();
    // With the box 110 wide and 30 kept for the arrow, a role name may take up to 80 pixels.
    const int room = role_box_->width() - kRoleBoxArrowRoom;
    // pixelSize() is -1 for a font set in points, hence the start at 14. If no size fits, the font
    // keeps the last one tried, 10.
    for (int pixels = font.pixelSize() > 0 ? font.pixelSize() : 14; pixels > kSmallestRolePixels; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (int row = 0; row < role_box_->count(); ++row)
            fits = fits && metrics.horizontalAdvance(role_box_->itemText(row)) <= room;
        if (fits)
            break;
    }
    role_box_->setFont(font);
}

void LoginWidget::BuildHeader()
{
    const QString skins = UiDirectoryManager()->GetSkinsDirPath();
    close_button_ = new QPushButton(this);
    close_button_->setFixedSize(45, 29);
    close_button_->setFocusPolicy(Qt::NoFocus);
    close_button_->setCursor(Qt::PointingHandCursor);
    close_button_->setToolTip(QStringLiteral("关闭"));
    const QString sprite = skins + QStringLiteral("/default/Common/close.png");
    // One image holds all the states side by side. The last number of border-image is the cut from
    // the left and moves by 45, the button's width: 0 normal, 45 hover, 90 pressed or checked, 135
    // disabled. Each arg call fills the lowest marker left, so the order of the calls must follow
    // the marker numbers.
    close_button_->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(%1) 0 0 0 %2 repeat;border:none;}"
                       "QPushButton::hover{border-image: url(%1) 0 0 0 %3 repeat;}"
                       "QPushButton::pressed{border-image: url(%1) 0 0 0 %4 repeat;}"
                       "QPushButton::checked{border-image: url(%1) 0 0 0 %4 repeat;}"
                       "QPushButton::disabled{border-image: url(%1) 0 0 0 %5 repeat;}")
            .arg(sprite)
            .arg(0)
            .arg(45)
            .arg(90)
            .arg(135));
    close_button_->move(width() - shadowWidth() - close_button_->width(), shadowHeight());

    role_box_ = new AccountComboBox(this);
    role_box_->setFixedSize(110, 30);
    role_box_->move((width() - role_box_->width()) / 2, 50);

    logo_label_ = new QLabel(this);
    logo_label_->setFixedSize(75, 75);
    logo_label_->setFocusPolicy(Qt::NoFocus);
    logo_label_->setStyleSheet(QStringLiteral("QLabel {border-image: url(%1);}")
                                   .arg(skins + QStringLiteral("/default/LoginForm/logo.png")));
    logo_label_->move((width() - logo_label_->width()) / 2, 100);
    logo_movie_ = new QMovie(skins + QStringLiteral("/default/LoginForm/logo.gif"), QByteArray(), this);
    // Animates the label's position relative to its parent. Slide sets the start and end values
    // before each run, so none are given here.
    logo_animation_ = new QPropertyAnimation(logo_label_, "pos", this);

    slogan_label_ = new QLabel(this);
    slogan_label_->setFixedSize(300, 30);
    slogan_label_->setAlignment(Qt::AlignCenter);
    slogan_label_->setScaledContents(true);
    slogan_label_->setStyleSheet(QStringLiteral("QLabel {border:none;font-size: 16px;color: #666666;}"));
    slogan_label_->move((width() - slogan_label_->width()) / 2, 420);
    slogan_animation_ = new QPropertyAnimation(slogan_label_, "pos", this);
}

void LoginWidget::BuildForm()
{
    const QString skins = UiDirectoryManager()->GetSkinsDirPath();
    form_frame_ = new QFrame(this);
    form_frame_->setFixedWidth(300);
    // Giving the layout its frame makes the frame the parent of the widgets and the nested options
    // row, and lets adjustSize below work out the height.
    auto* column = new QVBoxLayout(form_frame_);
    column->setContentsMargins(5, 0, 5, 0);
    column->setSpacing(4);

    account_edit_ = new QLineEdit(form_frame_);
    account_edit_->setMaximumWidth(280);
    account_edit_->setFixedHeight(25);
    account_edit_->setFont(YaheiPixels(16));
    account_edit_->setPlaceholderText(QStringLiteral("请输入账号"));
    account_edit_->setStyleSheet(QString::fromLatin1(kFieldStyle));
    password_edit_ = new QLineEdit(form_frame_);
    password_edit_->setMaximumWidth(280);
    password_edit_->setFixedHeight(25);
    password_edit_->setFont(YaheiPixels(16));
    password_edit_->setPlaceholderText(QStringLiteral("请输入密码"));
    password_edit_->setStyleSheet(QString::fromLatin1(kFieldStyle));
    password_edit_->setEchoMode(QLineEdit::Password);

    account_bar_ = new QProgressBar(form_frame_);
    // The range must match what the slots and MarkBar pass: a value above the maximum is ignored
    // by QProgressBar, not capped.
    account_bar_->setRange(0, kAccountBarMaximum);
    password_bar_ = new QProgressBar(form_frame_);
    password_bar_->setRange(0, kPasswordBarMaximum);
    for (QProgressBar* bar : {account_bar_, password_bar_}) {
        bar->setFixedHeight(1);
        bar->setTextVisible(false);
        bar->setValue(0);
        bar->setStyleSheet(
            QStringLiteral("QProgressBar{border: none; background:#EEEEEE}"
                           "QProgressBar::chunk{border: none;background:#1DAD2C;}"));
    }
    account_error_ = new QLabel(form_frame_);
    password_error_ = new QLabel(form_frame_);
    for (QLabel* error : {account_error_, password_error_}) {
        error->setFixedHeight(20);
        error->setFont(YaheiPixels(16));
        error->setStyleSheet(QString::fromLatin1(kErrorStyle));
    }

    remember_box_ = new QCheckBox(QStringLiteral("记住密码"), form_frame_);
    remember_box_->setFixedSize(90, 24);
    remember_box_->setFocusPolicy(Qt::NoFocus);
    remember_box_->setStyleSheet(QStringLiteral("QCheckBox{spacing: 5px;color: #666666;font-size: 14px;}"));
    forget_button_ = new QPushButton(QStringLiteral("忘记密码"), form_frame_);
    forget_button_->setFixedSize(100, 24);
    forget_button_->setFocusPolicy(Qt::NoFocus);
    forget_button_->setObjectName(QStringLiteral("forget"));
    forget_button_->setStyleSheet(
        QStringLiteral("QPushButton#forget{color: #666666;font-size: 14px;border:0px solid #CCCCCC; "
                       "border-left-width:1px;}QPushButton#forget:hover {text-decoration:underline;}"));
    // A child of the window, not of form_frame_, so hiding or showing the frame leaves it as it is
    // and it has to be switched separately.
    login_button_ = new QPushButton(this);
    login_button_->setFixedSize(289, 40);
    login_button_->setFocusPolicy(Qt::NoFocus);
    const QString normal = skins + QStringLiteral("/default/LoginForm/LoginButton1.png");
    const QString hover = skins + QStringLiteral("/default/LoginForm/LoginButton2.png");
    // The four-argument arg replaces all markers in one pass, so a percent sign in a skin path is
    // not taken for a marker.
    login_button_->setStyleSheet(QStringLiteral("QPushButton{border-image: url(%1);border:none;outline:none}"
                                                "QPushButton::hover{border-image: url(%2);}"
                                                "QPushButton::pressed{border-image: url(%3);}"
                                                "QPushButton::disabled{border-image: url(%4);}")
                                     .arg(normal, hover, normal, normal));

    column->addWidget(account_edit_);
    column->addWidget(account_bar_);
    column->addWidget(account_error_);
    column->addWidget(password_edit_);
    column->addWidget(password_bar_);
    column->addWidget(password_error_);
    auto* options = new QHBoxLayout();
    options->addWidget(remember_box_);
    options->addStretch();
    options->addWidget(forget_button_);
    column->addLayout(options);
    // The frame needs its final height before the next two lines, since the login button is placed
    // 16 pixels below the frame's bottom edge.
    form_frame_->adjustSize();
    form_frame_->move((width() - form_frame_->width()) / 2, 200);
    login_button_->move((width() - login_button_->width()) / 2, form_frame_->geometry().bottom() + 16);
}

void LoginWidget::ConnectControls()
{
    connect(role_box_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LoginWidget::OnChooseRole);
    connect(login_button_, &QPushButton::clicked, this, &LoginWidget::OnLogin);
    connect(account_edit_, &QLineEdit::textChanged, this, &LoginWidget::OnMobileChanged);
    connect(password_edit_, &QLineEdit::textChanged, this, &LoginWidget::OnPassWordChanged);
    connect(account_edit_, &QLineEdit::editingFinished, this, &LoginWidget::OnCheckMobile);
    connect(forget_button_, &QPushButton::clicked, this, &LoginWidget::OnForgerPassword);
    // Queued, so the slot runs later from this window's event loop and not inside the emitting
    // call, whichever thread emits. The argument is copied into the event, which needs
    // LoginResponse to be a registered meta type.
    connect(BackendServer::GetInstance(), &BackendServer::SigReqLoginRet, this, &LoginWidget::OnLoginResponse,
            Qt::QueuedConnection);
    connect(monitor_, &InternetState::SigInternetState, this, &LoginWidget::OnInternetState,
            Qt::QueuedConnection);
    connect(close_button_, &QPushButton::clicked, this, &QWidget::close);
}

// Staff accounts are up to 20 letters and digits, the others up to 11 digits.
// QRegularExpressionValidator matches the whole input, so the staff rule needs no leading anchor.
// It reads role_, so callers set that first.
void LoginWidget::SetAccountValidator()
{
    const bool staff = IsStaffRole(role_);
    const QString rule = staff ? QStringLiteral("[a-zA-Z0-9]+$") : QStringLiteral("^\\d{0,11}$");
    account_edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(rule), account_edit_));
    account_edit_->setMaxLength(staff ? 20 : 11);
    account_edit_->setFocus();
}

// Empties the form, then fills it from the last row saved for role_. When there is no such row the
// form stays empty, so nothing typed for or loaded from the previous role carries over.
void LoginWidget::LoadLastUser()
{
    account_error_->clear();
    account_edit_->clear();
    password_edit_->clear();
    // Needed for staff roles: their text changes leave the bars alone, so a full red bar from a
    // failed attempt would otherwise survive a role change.
    account_bar_->setValue(0);
    password_bar_->setValue(0);
    remember_box_->setChecked(false);
    *record_ = MirolanUser();
    if (!users_->SearchLast(std::to_string(role_), *record_))
        return;
    account_edit_->setText(QString::fromStdString(record_->account));
    // The account comes back in either case; the password is decoded only when the row says it was
    // remembered.
    if (IsPasswordRemembered(*record_)) {
        remember_box_->setChecked(true);
        password_edit_->setText(DecodeRememberedPassword(record_->password));
    }
}

// An index of -1, which the box reports when nothing is selected, has no item data, so toInt fails
// and the role is kept. role_ is set before the calls below because SetAccountValidator and
// LoadLastUser both read it.
void LoginWidget::OnChooseRole(int index)
{
    bool ok = false;
    const int role = role_box_->itemData(index).toInt(&ok);
    if (!ok)
        return;
    role_ = role;
    if (role_ >= kTeacherRole && role_ <= kLastStaffRole)
        SetAccountValidator();
    UserManager::GetInstance()->SetRole(role_);
    LoadLastUser();
}

// Shows the length typed: 5 digits fill 5 of 11 steps. It also turns a bar that MarkBar made red
// back to green. Staff accounts have no fixed length to measure against, so their bar does not
// follow the typing.
void LoginWidget::OnMobileChanged(QString mobile)
{
    if (role_ != kTeacherRole && role_ != kStudentRole)
        return;
    account_error_->clear();
    account_bar_->setStyleSheet(QString::fromLatin1(kGreenBarStyle));
    account_bar_->setValue(std::min(static_cast<int>(mobile.size()), kAccountBarMaximum));
}

void LoginWidget::OnPassWordChanged(QString password)
{
    if (role_ != kTeacherRole && role_ != kStudentRole)
        return;
    password_error_->clear();
    password_bar_->setStyleSheet(QString::fromLatin1(kGreenBarStyle));
    // Capped because a password may be longer than the bar: 8 characters show as 6, a full bar.
    password_bar_->setValue(std::min(static_cast<int>(password.size()), kPasswordBarMaximum));
}

void LoginWidget::OnCheckMobile()
{
    account_edit_->text();
}

// Callers pass the bar's maximum, so the whole line turns red however much was typed.
void LoginWidget::MarkBar(QProgressBar* bar, int value)
{
    bar->setStyleSheet(QString::fromLatin1(kRedBarStyle));
    bar->setValue(value);
}

// Checks the account before the password and stops at the first empty field, so one attempt
// reports one of them. Nothing is sent yet: the attempt is marked as running, the animation starts
// and timerEvent sends the request once the delay is over.
void LoginWidget::OnLogin()
{
    // Takes the focus out of the edits. A focus policy of NoFocus bars clicks and tabs, not a
    // direct setFocus call.
    logo_label_->setFocus();
    account_error_->clear();
    if (account_edit_->text().isEmpty()) {
        MarkBar(account_bar_, kAccountBarMaximum);
        account_error_->setText(QStringLiteral("手机号不能为空!"));
        return;
    }
    if (password_edit_->text().isEmpty()) {
        MarkBar(password_bar_, kPasswordBarMaximum);
        password_error_->setText(QStringLiteral("密码不能为空!"));
        return;
    }
    // From here until the timer fires both logging_in_ and login_timer_ are set; afterwards
    // logging_in_ alone means that a request is waiting for its answer.
    logging_in_ = true;
    ShowLoggingIn();
    login_timer_ = startTimer(login_delay_ms_);
}

// Moves the label down for a positive distance and up for a negative one. The end is relative to
// where the label is now, so an opposite slide restores the old place only if the earlier one has
// finished. With the default delay it has: 200 ms against 2000.
void LoginWidget::Slide(QPropertyAnimation* animation, QWidget* label, int distance)
{
    animation->stop();
    animation->setDuration(kSlideMs);
    animation->setStartValue(label->pos());
    animation->setEndValue(label->pos() + QPoint(0, distance));
    animation->start();
}

void LoginWidget::ShowLoggingIn()
{
    // The two option controls are hidden themselves as well as through the frame. Qt keeps such a
    // child hidden when its parent is shown again, so ShowIdle has to show them one by one.
    form_frame_->hide();
    remember_box_->hide();
    forget_button_->hide();
    login_button_->hide();
    logo_movie_->setScaledSize(logo_label_->size());
    logo_label_->setMovie(logo_movie_);
    logo_movie_->start();
    // The logo goes from y 100 to 200 and the slogan from 420 to 320, closing up over the space of
    // the hidden form.
    Slide(logo_animation_, logo_label_, kSlideDistance);
    slogan_label_->setFont(FontManager::GetTitleFont());
    slogan_label_->setText(SloganText());
    Slide(slogan_animation_, slogan_label_, -kSlideDistance);
}

void LoginWidget::timerEvent(QTimerEvent* event)
{
    // Timer ids start above 0, so while login_timer_ is 0 no timer event gets past this test.
    if (event->timerId() != login_timer_)
        return;
    // Qt timers repeat, so it is stopped at its first event. The 0 then lets OnLoginResponse
    // accept an answer, which it refuses while the delay is still running.
    killTimer(login_timer_);
    login_timer_ = 0;
    const std::string account = account_edit_->text().toStdString();
    const std::string password = password_edit_->text().toStdString();
    // Staff logins carry their type code, for example "CC" for role 3. The request for teachers
    // and students passes no role.
    if (IsStaffRole(role_))
        BackendServer::GetInstance()->ReqLoginCRM(account, password, GetUserTypeCode(role_), true);
    else
        BackendServer::GetInstance()->ReqLogin(account, password, true);
}

// Undoes ShowLoggingIn, with both slides reversed. The typed text was never cleared, so the user
// can correct it and try again.
void LoginWidget::ShowIdle()
{
    Slide(logo_animation_, logo_label_, -kSlideDistance);
    Slide(slogan_animation_, slogan_label_, kSlideDistance);
    logo_movie_->stop();
    logo_label_->setMovie(nullptr);
    logo_label_->setPixmap(
        QPixmap(UiDirectoryManager()->GetSkinsDirPath() + QStringLiteral("/default/LoginForm/logo.png")));
    slogan_label_->clear();
    form_frame_->show();
    remember_box_->show();
    // Keeps the reset button hidden for staff, as the constructor left it.
    if (role_ == kTeacherRole || role_ == kStudentRole)
        forget_button_->show();
    login_button_->show();
}

// Only 116 and 117 show the server's own message, and only 117 belongs under the password. So 133
// gives the wrong-role text and 601 the network text, both under the account, as does the general
// text for any other code.
QString LoginWidget::ErrorText(int code, const QString& message, bool& on_password)
{
    on_password = code == 117;
    if (code == 116 || code == 117)
        return message;
    if (code >= 132 && code <= 134)
        return QStringLiteral("您的账号没有该角色身份，请更换角色!");
    if (code >= 600 && code <= 602)
        return QStringLiteral("网络异常!");
    return QStringLiteral("登录失败,请检查账号是否正确!");
}

void LoginWidget::ShowError(int code, const QString& message)
{
    bool on_password = false;
    const QString text = ErrorText(code, message, on_password);
    if (on_password) {
        password_error_->setText(text);
        MarkBar(password_bar_, kPasswordBarMaximum);
    } else {
        account_error_->setText(text);
        MarkBar(account_bar_, kAccountBarMaximum);
    }
}

void LoginWidget::OnLoginResponse(LoginResponse response)
{
    // Only the answer to an attempt of this window.
    if (!logging_in_ || login_timer_ != 0)
        return;
    // Cleared on both outcomes, so a second answer to the same attempt is dropped by the test
    // above, and after an error the Return key works again.
    logging_in_ = false;
    if (response.hasError) {
        // The form comes back before the error is put on it.
        ShowIdle();
        ShowError(response.code, QString::fromStdString(response.message));
        return;
    }
    // Reads the hidden fields, which still hold what was sent. A failed login never gets here, so
    // it saves no row.
    RememberAccount();
    StartUserActionLog();
    const LoginResponse::Data& data = response.data;
    LoginUserRecord* record = GetLoginUserRecord();
    record->token = data.token;
    record->userName = data.userName;
    record->userType = data.userType;
    record->phone = data.phone;
    record->registerIMFlag = data.registerIMFlag;
    // Comes last because accept ends the dialog: code waiting for it can then find the login
    // record already filled.
    accept();
}

// Saves a row whether or not the box is ticked, so the account name is offered next time in both
// cases. The tick is passed to EncodeRememberedPassword and stored as "1" or "0". usertype uses
// the same decimal text that LoadLastUser searches for and BuildWindow parses.
void LoginWidget::RememberAccount()
{
    const bool remember = remember_box_->isChecked();
    MirolanUser row;
    row.account = account_edit_->text().toStdString();
    row.password = EncodeRememberedPassword(password_edit_->text(), remember);
    row.remember = remember ? "1" : "0";
    row.timestamp = GetCurrentTimeStamp();
    row.autouser = "0";
    row.usertype = std::to_string(role_);
    users_->Insert(row);
}

// The address must not have a query of its own, since a question mark is added. Role 1 gives
// deviceType=PC and userType=STUDENT, and deviceId is a new GUID on each call.
QString LoginWidget::ResetPasswordUrl(const QString& address, int role)
{
    return address + QStringLiteral("?deviceType=%1&userType=%2&deviceId=%3")
                         .arg(QStringLiteral("PC"), QString::fromStdString(GetUserTypeCode(role)),
                              QString::fromStdString(CreateGuid()));
}

void LoginWidget::OnForgerPassword()
{
    LoginSettings settings;
    // The settings are read at each click, so a path given to SetConfigPath counts from the next
    // one. After a failed read the address is emptied, so no partly read value is used.
    if (!LoginModel(config_path_).LoadLoginSettings(settings))
        settings.reset_address.clear();
    QDesktopServices::openUrl(QUrl(ResetPasswordUrl(QString::fromStdString(settings.reset_address),
                                                    UserManager::GetInstance()->GetRole())));
}

void LoginWidget::OnInternetState(bool) {}

void LoginWidget::keyPressEvent(QKeyEvent* event)
{
    // The window still gets keys while the form is hidden. Without the logging_in_ test a second
    // Return would start another timer and overwrite the id of the first.
    if (event->key() == Qt::Key_Return && !logging_in_)
        OnLogin();
    Dialog::keyPressEvent(event);
}

void LoginWidget::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class paints, because Qt allows one
        // active painter on a widget at a time. The white area is drawn first, so what the base
        // class draws lies over it.
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRect(shadowRect());
    }
    MoveWidget::paintEvent(event);
}

}  // namespace velqo

// The meta-object code here, not in the folder's shared one: the program
// uses this window alone of the folder, and so links none of the older
// classroom's call and signalling libraries.
#include "moc_login_widget.cpp"
