/*
 * Asks which devices give trouble and for the id and password of a remote-control session, then
 * closes with Ok or Cancel. The constructor lays the controls out on one grid and connects them
 * last. From then on, changes to the fields and boxes lead to ShouldEnableCommitBtn, which decides
 * whether the form can be sent. Committing copies the id and password into the committed pair,
 * while BuildIssue reads the boxes as they stand at the call, so it has to run before Reset
 * unticks them.
 */
#include "mirolan/support/password_wnd.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/text_helpers.h"
#include "libuiparts/directory_locator.h"
#include "libuiparts/font_manager.h"
#include "mirolan/devicetest/my_line_edit.h"
#include "mirolan/support/remote_help_title_bar.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace velqo {

namespace {

// Fine enough for rows with different splits to share one grid. The row of the other box uses 8 +
// 32 columns; the account row has the id in 0 to 14, a gap of 9, and the password in 24 to 39.
constexpr int kColumns = 40;
constexpr int kItemsPerRow = 3;

// clang-format off
struct ProblemKind {
    const wchar_t* text;
    const wchar_t* id;
};
// The table sets the order of the boxes on screen. Connecting, checking, resetting and reporting
// loop over the items made from it, so a new kind takes part in each of them once it has a row
// here.
const ProblemKind kProblemKinds[] = {
    {L"摄像头", L"camera"},
    {L"麦克风", L"microphone"},
    {L"耳机", L"headphone"},
};
// clang-format on

const char kPromptStyle[] = "QLabel{color:#8e96a5;}";
const char kFieldLabelStyle[] = "QLabel{color:#505151;}";
const char kFieldLabelFocusStyle[] = "QLabel{color:#5e85c8;}";
const char kAccountFieldStyle[] =
    "QLineEdit{border:1px solid #8e96a5;color:#5e85c8;padding-left:5px;}QLineEdit:hover{border-color:#5e85c8;}";
const char kUidFocusInStyle[] =
    "QLineEdit{border: 1px solid #5e85c8;font-size: 14px;color: #505151;padding-left: "
    "5px;}QLineEdit:hover{border-color: #5e85c8;}";
const char kPwdFocusInStyle[] =
    "QLineEdit{border: 1px solid #5e85c8;font-size: 14px;color: #505151;padding-left:"
    "5px;}QLineEdit:hover{border-color: #5e85c8;}";
const char kFocusOutStyle[] =
    "QLineEdit{border: 1px solid #8e96a5;font-size: 14px;color: #505151;padding-left:5px;}"
    "QLineEdit:hover{border-color: #5e85c8;}";

QLabel* MakeLabel(const QString& text, const char* style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(FontManager::GetFont(FontManager::kFont14));
    label->setStyleSheet(QLatin1String(style));
    return label;
}

// QLineEdit does not take ownership of a validator, so the parent given here has to be the edit
// itself or something that lives as long.
QRegularExpressionValidator* MakeValidator(const char* pattern, QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QLatin1String(pattern)), parent);
}

}  // namespace

PasswordWnd::PasswordWnd(QWidget* parent) : MoveWidget(parent)
{
    InitUI();
}

PasswordWnd::~PasswordWnd()
{
    // The fields go after this body; the focus and editing ends they then
    // announce must not reach the slots of a form that is half gone.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

void PasswordWnd::InitUI()
{
    setWindowFlags(windowFlags() | Qt::Tool);
    setFixedSize(368, 336);
    skins_ = UiDirectoryManager()->GetSkinsDirPath();

    main_frame_ = new QFrame(this);
    main_frame_->setObjectName(QStringLiteral("remotehelp_mainwidget"));
    main_frame_->setStyleSheet(
        QStringLiteral("QFrame#remotehelp_mainwidget{background: #ffffff;border: 0px;border-radius: 4px;}"));
    main_frame_->setFixedHeight(326);

    const RemoteHelpTitleBar title =
        BuildRemoteHelpTitleBar(main_frame_, QStringLiteral("remotehelp_titlewidget"), skins_);
    title.frame->setMaximumWidth(360);
    close_button_ = title.close;

    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(0);
    grid_->setVerticalSpacing(19);
    grid_->setContentsMargins(20, 10, 20, 0);
    grid_->setAlignment(Qt::AlignTop);
    // Next free grid row, advanced by both builders. With three problem kinds they use rows 0 to 4
    // (prompt, boxes, other, prompt, account), and the commit button lands in row 5.
    int row = 0;
    BuildProblemRows(grid_, row);
    BuildAccountRows(grid_, row);

    commit_button_ = new QPushButton(QStringLiteral("请求协助"), main_frame_);
    commit_button_->setObjectName(QStringLiteral("remotehelp_commit_btn"));
    commit_button_->setFont(FontManager::GetFont(FontManager::kFont14));
    commit_button_->setEnabled(false);
    commit_button_->setStyleSheet(QStringLiteral(
        "QPushButton#remotehelp_commit_btn{background-color: #5e85c8;border-radius: 6px;color: #FFFFFF;min-width: "
        "130px;min-height: 40px;}QPushButton#remotehelp_commit_btn:pressed{background-color: "
        "#4b6aa0;}QPushButton#remotehelp_commit_btn:hover{background-color: "
        "#7e9dd3;}QPushButton#remotehelp_commit_btn:disabled{background-color: #dadada;}"));
    grid_->addWidget(commit_button_, row, 0, 1, kColumns, Qt::AlignCenter);

    auto* frame_layout = new QVBoxLayout(main_frame_);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    frame_layout->setSpacing(0);
    frame_layout->addWidget(title.frame);
    frame_layout->addLayout(grid_);

    outer_layout_ = new QVBoxLayout(this);
    outer_layout_->addWidget(main_frame_);
    ConnectFields();
}

void PasswordWnd::BuildProblemRows(QGridLayout* grid, int& row)
{
    grid->addWidget(MakeLabel(QStringLiteral("请选择设备问题:"), kPromptStyle, main_frame_), row++, 0, 1,
                    kColumns);
    const QString box_style =
        QStringLiteral(
            "QCheckBox{color:#505151;}QCheckBox::indicator{width:14px;height:14px;image:url(%1);}"
            "QCheckBox::indicator:checked{image: url(%2);}QCheckBox:checked{color:#5e85c8;}")
            .arg(skins_ + QStringLiteral("/default/remotehelp/un-checked.png"),
                 skins_ + QStringLiteral("/default/remotehelp/checked.png"));
    int index = 0;
    for (const ProblemKind& kind : kProblemKinds) {
        auto* box = new QCheckBox(QString::fromWCharArray(kind.text), main_frame_);
        box->setFont(FontManager::GetFont(FontManager::kFont14));
        box->setStyleSheet(box_style);
        grid->addWidget(box, index / kItemsPerRow + row, (index % kItemsPerRow) * 20, 1, 10, Qt::AlignLeft);
        items_.push_back({box, kind.text, kind.id});
        ++index;
    }
    // Rounds up to whole rows: 3 boxes give 5 / 3 = 1 row, 4 would give 6 / 3 = 2.
    row += (index + kItemsPerRow - 1) / kItemsPerRow;

    other_box_ = new QCheckBox(QStringLiteral("其他 "), main_frame_);
    other_box_->setFont(FontManager::GetFont(FontManager::kFont14));
    other_box_->setStyleSheet(
        QStringLiteral("QCheckBox{color:#505151;}QCheckBox::indicator{width:14px;height:14px;image:url(%1);}"
                       "QCheckBox::indicator:checked{image:url(%2);}QCheckBox:checked{color:#5e85c8;}")
            .arg(skins_ + QStringLiteral("/default/remotehelp/un-checked.png"),
                 skins_ + QStringLiteral("/default/remotehelp/checked.png")));
    grid->addWidget(other_box_, row, 0, 1, 8, Qt::AlignLeft | Qt::AlignVCenter);

    other_edit_ = new QLineEdit(main_frame_);
    other_edit_->setObjectName(QStringLiteral("remotehelp_other_edit"));
    other_edit_->setFont(FontManager::GetFont(FontManager::kFont14));
    // Acts as a length cap: up to 19 characters count as a partial or full match and are kept, a
    // 20th is refused. editingFinished is raised only on a full match, so for shorter text the
    // button depends on textChanged.
    other_edit_->setValidator(MakeValidator("^.{19}$", other_edit_));
    other_edit_->setPlaceholderText(QString());
    other_edit_->setEnabled(false);
    other_edit_->setFixedSize(265, 18);
    other_edit_->setStyleSheet(QStringLiteral(
        "QLineEdit{border-left:none;border-top:none;border-right:none;border-bottom:1px solid "
        "#5e85c8;color:#505151;}QLineEdit:focus{border-bottom:1px solid #5e85c8;}QLineEdit:disabled{border-bottom:1px "
        "solid #dadada;}"));
    grid->addWidget(other_edit_, row++, 8, 1, 32, Qt::AlignLeft | Qt::AlignBottom);
}

QFrame* PasswordWnd::BuildAccountFrame(MyLineEdit* field, const QString& object_name, int top_bottom_margin)
{
    auto* frame = new QFrame(main_frame_);
    frame->setObjectName(object_name);
    // The frame is 12 pixels larger than the field each way, which leaves a rim of 6 on every side
    // where the frame's focus picture can show.
    frame->setFixedSize(121, 42);
    field->setParent(frame);
    field->setFont(FontManager::GetFont(FontManager::kFont14));
    field->setFixedSize(109, 30);
    field->setPlaceholderText(QString());
    field->setStyleSheet(QLatin1String(kAccountFieldStyle));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, top_bottom_margin, 0, top_bottom_margin);
    layout->addWidget(field, 0, Qt::AlignCenter);
    return frame;
}

void PasswordWnd::BuildAccountRows(QGridLayout* grid, int& row)
{
    grid->addWidget(MakeLabel(QStringLiteral("请输入远程控制信息:"), kPromptStyle, main_frame_), row++, 0, 1,
                    kColumns, Qt::AlignBottom);

    uid_edit_ = new MyLineEdit(main_frame_);
    uid_edit_->setObjectName(QStringLiteral("remotehelp_uid_edit"));
    // Takes digits only and refuses a 12th. Fewer than 11 may be typed and stay in the field; the
    // commit check has its own, lower minimum.
    uid_edit_->setValidator(MakeValidator("^[0-9]{11}$", uid_edit_));
    uid_frame_ = BuildAccountFrame(uid_edit_, QStringLiteral("remotehelp_uid_frame"), 1);
    pwd_edit_ = new MyLineEdit(main_frame_);
    pwd_edit_->setObjectName(QStringLiteral("remotehelp_pwd_edit"));
    pwd_edit_->setValidator(MakeValidator("^[A-Za-z0-9]{1,10}$", pwd_edit_));
    pwd_frame_ = BuildAccountFrame(pwd_edit_, QStringLiteral("remotehelp_pwd_frame"), 0);

    uid_label_ = MakeLabel(QStringLiteral("ID:"), kFieldLabelStyle, main_frame_);
    pwd_label_ = MakeLabel(QStringLiteral("密码:"), kFieldLabelStyle, main_frame_);
    grid->addWidget(uid_label_, row, 0, 1, 3, Qt::AlignCenter);
    grid->addWidget(uid_frame_, row, 3, 1, 12);
    grid->addWidget(pwd_label_, row, 24, 1, 6);
    grid->addWidget(pwd_frame_, row++, 30, 1, 10);
}

void PasswordWnd::ConnectFields()
{
    connect(commit_button_, &QPushButton::clicked, this, &PasswordWnd::OnCommitClicked);
    connect(close_button_, &QPushButton::clicked, this, &PasswordWnd::OnExit);
    for (const ProblemItem& item : items_)
        connect(item.box, &QCheckBox::stateChanged, this, &PasswordWnd::OnCheckItemStateChanged);
    // Queued, so the slot runs after the click has been handled, with the state passed along as a
    // copy. Until then other_edit_ keeps its former enabled state, which ShouldEnableCommitBtn
    // takes into account.
    connect(other_box_, &QCheckBox::stateChanged, this, &PasswordWnd::OnOtherCheckStateChanged,
            Qt::QueuedConnection);
    for (QLineEdit* field :
         {other_edit_, static_cast<QLineEdit*>(uid_edit_), static_cast<QLineEdit*>(pwd_edit_)}) {
        connect(field, &QLineEdit::editingFinished, this, &PasswordWnd::UidPwdEditFinished);
        connect(field, &QLineEdit::textEdited, this, &PasswordWnd::UidPwdEditChanged);
        // textEdited covers typing only; textChanged is also raised by setText and clear, so
        // OnGetAccount and Reset refresh the button too. Typing runs the check twice with the same
        // result.
        connect(field, &QLineEdit::textChanged, this, &PasswordWnd::UidPwdEditChanged);
    }
    connect(uid_edit_, &MyLineEdit::SigFocusIn, this, &PasswordWnd::OnUidFocusIn);
    connect(uid_edit_, &MyLineEdit::SigFocusOut, this, &PasswordWnd::OnUidFocusOut);
    connect(pwd_edit_, &MyLineEdit::SigFocusIn, this, &PasswordWnd::OnPwdFocusIn);
    connect(pwd_edit_, &MyLineEdit::SigFocusOut, this, &PasswordWnd::OnPwdFocusOut);
}

// Clearing and unticking raise the usual signals, so the button ends up disabled without being
// touched here. The committed pair goes as well, so a caller has to read it first.
void PasswordWnd::Reset()
{
    committed_uid_.clear();
    committed_pwd_.clear();
    uid_edit_->clear();
    pwd_edit_->clear();
    other_edit_->clear();
    other_box_->setChecked(false);
    for (const ProblemItem& item : items_)
        item.box->setChecked(false);
}

// Each prepend goes to the front, so the array runs against the screen order: camera, headphone
// and other ticked give other, headphone, camera. With nothing ticked the array is empty.
std::string PasswordWnd::BuildIssue()
{
    QJsonArray issues;
    for (const ProblemItem& item : items_) {
        if (item.box->isChecked())
            issues.prepend(QJsonObject{{QStringLiteral("id"), QString::fromStdWString(item.id)},
                                       {QStringLiteral("text"), QString::fromStdWString(item.text)},
                                       {QStringLiteral("description"), QString()}});
    }
    // Listed even when its text is empty, which can happen if another problem is ticked as well;
    // only this entry carries a description.
    if (other_box_->isChecked())
        issues.prepend(QJsonObject{{QStringLiteral("id"), QStringLiteral("other")},
                                   {QStringLiteral("text"), QStringLiteral("其他")},
                                   {QStringLiteral("description"), other_edit_->text()}});
    return QJsonDocument(issues).toJson(QJsonDocument::Indented).toStdString();
}

void PasswordWnd::OnCommitClicked(bool bchecked)
{
    Q_UNUSED(bchecked);
    // The pair is stored before done() ends the dialog, so it is in place by the time the Ok
    // result can be acted on.
    if (!pwd_edit_->text().isEmpty() && !uid_edit_->text().isEmpty()) {
        committed_pwd_ = pwd_edit_->text();
        committed_uid_ = uid_edit_->text();
        done(QMessageBox::Ok);
    }
    emit SigClose(1);
}

// Leaves the committed pair as it was; the Cancel result and the 0 of SigClose mark that nothing
// new was committed.
void PasswordWnd::OnExit()
{
    done(QMessageBox::Cancel);
    emit SigClose(0);
}

void PasswordWnd::OnGetAccount(std::wstring uid, std::wstring pwd)
{
    uid_edit_->setText(QString::fromStdWString(uid));
    pwd_edit_->setText(QString::fromStdWString(pwd));
}

// Focus shows in three places at once: a picture on the frame, the field's border and the label's
// colour. OnUidFocusOut must undo each of them. The frame rule selects by object name, which must
// match the one given in BuildAccountRows.
void PasswordWnd::OnUidFocusIn()
{
    uid_frame_->setStyleSheet(QStringLiteral("QFrame#remotehelp_uid_frame{background-image: url(%1);}")
                                  .arg(skins_ + QStringLiteral("/default/remotehelp/edit-focus-in.png")));
    uid_edit_->setStyleSheet(QLatin1String(kUidFocusInStyle));
    uid_label_->setStyleSheet(QLatin1String(kFieldLabelFocusStyle));
}

void PasswordWnd::OnUidFocusOut()
{
    uid_frame_->setStyleSheet(QStringLiteral("QFrame#remotehelp_uid_frame{background-image: none;}"));
    uid_edit_->setStyleSheet(QLatin1String(kFocusOutStyle));
    uid_label_->setStyleSheet(QLatin1String(kFieldLabelStyle));
}

void PasswordWnd::OnPwdFocusIn()
{
    pwd_frame_->setStyleSheet(QStringLiteral("QFrame#remotehelp_pwd_frame{background-image: url(%1);}")
                                  .arg(skins_ + QStringLiteral("/default/remotehelp/edit-focus-in.png")));
    pwd_edit_->setStyleSheet(QLatin1String(kPwdFocusInStyle));
    pwd_label_->setStyleSheet(QLatin1String(kFieldLabelFocusStyle));
}

void PasswordWnd::OnPwdFocusOut()
{
    pwd_frame_->setStyleSheet(QStringLiteral("QFrame#remotehelp_pwd_frame{background-image: none;}"));
    pwd_edit_->setStyleSheet(QLatin1String(kFocusOutStyle));
    pwd_label_->setStyleSheet(QLatin1String(kFieldLabelStyle));
}

void PasswordWnd::OnOtherCheckStateChanged(int state)
{
    const bool ticked = state == Qt::Checked;
    // A disabled edit keeps its text, so ticking the box again brings the earlier words back;
    // meanwhile ShouldEnableCommitBtn ignores them.
    other_edit_->setEnabled(ticked);
    other_edit_->setPlaceholderText(ticked ? QStringLiteral("请输入您的问题，最多19个字") : QString());
    ShouldEnableCommitBtn();
}

void PasswordWnd::OnCheckItemStateChanged(int state)
{
    Q_UNUSED(state);
    ShouldEnableCommitBtn();
}

void PasswordWnd::UidPwdEditFinished()
{
    ShouldEnableCommitBtn();
}

void PasswordWnd::UidPwdEditChanged(QString text)
{
    Q_UNUSED(text);
    ShouldEnableCommitBtn();
}

// Works the state out afresh from the controls at each call, so its callers need no order among
// themselves. It asks for an id of at least 2 characters, a password of at least 1 and one
// problem: id 12, password a and a ticked camera box pass, id 1 does not.
bool PasswordWnd::ShouldEnableCommitBtn()
{
    // The other box counts only with text in an enabled edit. The enabled test matters between the
    // tick and the queued slot, when the box is already ticked but the edit still closed.
    bool problem = other_box_->isChecked() && other_edit_->isEnabled() && !other_edit_->text().isEmpty();
    for (const ProblemItem& item : items_)
        problem = problem || item.box->isChecked();
    const bool enable =
        RemoveSpace(uid_edit_->text()).size() >= 2 && RemoveSpace(pwd_edit_->text()).size() >= 1 && problem;
    commit_button_->setEnabled(enable);
    return enable;
}

}  // namespace velqo
