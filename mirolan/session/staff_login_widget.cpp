#include "mirolan/session/staff_login_widget.h"

#include "mirolan/session/login_model.h"
#include "mirolan/session/user_manager.h"

#include "libbedrock/user_dao.h"
#include "libuiparts/account_combo_box.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace velqo {

namespace {

constexpr int kFirstStaffRole = 2;
constexpr int kLastStaffRole = 5;
constexpr int kRoleBoxWidth = 100;
constexpr int kArrowAndPadding = 30;
constexpr int kSmallestPixels = 9;

bool IsStaffRole(long long role)
{
    return role >= kFirstStaffRole && role <= kLastStaffRole;
}

}  // namespace

QString GetRoleDisplayName(int role)
{
    switch (role) {
        case 0:
            return QStringLiteral("老师");
        case 1:
            return QStringLiteral("学生");
        case 2:
            return QStringLiteral("监课");
        case 3:
            return QStringLiteral("课程顾问(CC)");
        case 4:
            return QStringLiteral("班主任(CR)");
        case 5:
            return QStringLiteral("技术支持");
        default:
            return QStringLiteral("未知");
    }
}

const char StaffLoginWidget::kAccountRegExp[] = "[a-zA-Z0-9]+$";

StaffLoginWidget::StaffLoginWidget(QWidget* parent)
    : LoginWidgetEx(parent), users_(std::make_unique<UserDao>())
{
    users_->Connect();
    users_->CreateTable();
    role_ = static_cast<unsigned>(UserManager::GetInstance()->GetRole());
    LoginWidgetEx::InitializeWindow();
}

StaffLoginWidget::~StaffLoginWidget() = default;

bool StaffLoginWidget::InitializeWindow()
{
    setFocus();
    CreateRoleComboBox();
    for (int role = kFirstStaffRole; role <= kLastStaffRole; ++role)
        role_box_->addItem(GetRoleDisplayName(role), role);
    FitRoleTexts();
    LoadLastStaffRole();
    const int row = role_box_->findData(static_cast<int>(role_));
    if (row >= 0)
        role_box_->setCurrentIndex(row);
    SetAccountValidator();
    UserManager::GetInstance()->SetRole(static_cast<int>(role_));
    LoadLastUser();
    return true;
}

int StaffLoginWidget::GetSelectedRole() const
{
    const int row = role_box_ ? role_box_->currentIndex() : -1;
    return row >= 0 && row <= kLastStaffRole - kFirstStaffRole ? kFirstStaffRole + row : kFirstStaffRole;
}

void StaffLoginWidget::CreateRoleComboBox()
{
    role_box_ = new AccountComboBox(this);
    role_box_->setFixedSize(kRoleBoxWidth, 30);
    title_row_->insertWidget(0, role_box_);
    title_row_->setContentsMargins(0, 0, 0, 0);
}

int StaffLoginWidget::RoleTextRoom()
{
    return kRoleBoxWidth - kArrowAndPadding;
}

void StaffLoginWidget::FitRoleTexts()
{
    // The box keeps its fixed width; its text gets smaller until every role
    // name fits beside the arrow.
    QFont font = role_box_->font();
    const int room = RoleTextRoom();
    for (int pixels = font.pixelSize(); pixels > kSmallestPixels; --pixels) {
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

void StaffLoginWidget::LoadLastStaffRole()
{
    if (!users_->Last(record_))
        return;
    bool ok = false;
    const unsigned role = QString::fromStdString(record_.usertype).toUInt(&ok);
    // A row that names no staff role keeps the current one: a role without
    // a window would leave the login stuck.
    if (ok && IsStaffRole(role))
        role_ = role;
}

void StaffLoginWidget::SetAccountValidator()
{
    account_edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QLatin1String(kAccountRegExp)), account_edit_));
    account_edit_->setMaxLength(kAccountMaxLength);
    account_edit_->setFocus();
}

void StaffLoginWidget::LoadLastUser()
{
    account_edit_->clear();
    password_edit_->clear();
    error_text_->setText(QString());
    remember_box_->setChecked(false);
    record_ = MirolanUser();
    if (!users_->SearchLast(std::to_string(role_), record_))
        return;
    account_edit_->setText(QString::fromStdString(record_.account));
    if (IsPasswordRemembered(record_)) {
        remember_box_->setChecked(true);
        password_edit_->setText(DecodeRememberedPassword(record_.password));
    }
}

}  // namespace velqo
