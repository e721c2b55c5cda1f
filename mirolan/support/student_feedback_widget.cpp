/*
 * Collects a star level, tags and a comment for a lesson and sends them to the backend. The chosen
 * star leads the flow: OnTurnPage stores it, shows the tag boxes, enables the commit button and
 * requests that level's tags, which OnReqStarCommentRet writes into the boxes. OnCommitButton
 * turns checked boxes back into tag ids by position, so tags_ and tag_boxes_ must stay aligned
 * index for index. Replies come from a shared server object, so both reply slots first test
 * whether the reply belongs to this form.
 */
#include "mirolan/support/student_feedback_widget.h"

#include "libuiparts/custom_color_placeholder_text_edit.h"
#include "libuiparts/font_manager.h"
#include "libuiparts/image_push_button.h"
#include "libuiparts/image_tool_button.h"
#include "libuiparts/message_functions.h"
#include "mirolan/backend/backend_server.h"
#include "mirolan/session/user_manager.h"
#include "mirolan/support/text_limit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalMapper>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace velqo {

namespace {

const char kWhiteStyle[] = "color: rgb(255, 255, 255);";
// The text a box is created with; a reply to a star choice replaces it with the tag's own text.
const char kDefaultTag[] = "教学态度恶劣/敷衍";

// The indicator has no size, so no tick is drawn and a checked box is recognised by its fill.
const char kTagBoxStyle[] =
    "QCheckBox::indicator {width: 0px;height: 0px;}"
    "QCheckBox {border: 1px solid rgb(225, 225, 225);border-radius: 3px;background: transparent;padding: 0 8px;}"
    "QCheckBox:checked {background: rgb(255, 224, 219);color: rgb(255, 0, 0);}"
    "QCheckBox:hover {color: rgb(255, 126, 100);}"
    "QCheckBox:pressed {color: rgb(205, 75, 49);}"
    "QCheckBox:disabled {color: rgb(218, 218, 218);}";

const char kCommitStyle[] =
    "QPushButton#StudentFeedbackWidget_CommitButton {background-color: rgb(254, 94, 60);color: rgb(255, 255, "
    "255);border-style: outset;border-width: 0px;border-radius: 5px;min-width: 10em;padding: 6px;}"
    "QPushButton#StudentFeedbackWidget_CommitButton:hover {background-color: rgb(255, 126, 100);}"
    "QPushButton#StudentFeedbackWidget_CommitButton:pressed {background-color: rgb(205, 75, 49);}"
    "QPushButton#StudentFeedbackWidget_CommitButton:disabled {background-color: rgb(218, 218, 218);}";

QFont BoldFont(FontManager::FontType type)
{
    QFont font = FontManager::GetFont(type);
    font.setWeight(75);
    return font;
}

QLabel* WhiteLabel(const QString& text, const QFont& font, Qt::Alignment alignment, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QLatin1String(kWhiteStyle));
    label->setAlignment(alignment);
    return label;
}

}  // namespace

StudentFeedbackWidget::StudentFeedbackWidget(const QString& course_id, const QString& teacher_name,
                                             QWidget* parent)
    : MoveWidget(parent), course_id_(course_id), teacher_name_(teacher_name)
{
    BuildForm();
}

StudentFeedbackWidget::StudentFeedbackWidget(QWidget* parent)
    : StudentFeedbackWidget(QString(), QString(), parent)
{
}

StudentFeedbackWidget::~StudentFeedbackWidget()
{
    // A QPixmap is not a QObject, so no parent deletes it, unlike the widgets and layouts of the
    // form.
    delete header_image_;
}

QString StudentFeedbackWidget::GetTagText(int index) const
{
    QCheckBox* box = TagBox(index);
    return box ? box->text() : QString();
}

void StudentFeedbackWidget::SetTagText(int index, const QString& text)
{
    if (QCheckBox* box = TagBox(index))
        box->setText(text);
}

// The range check behind GetTagText and SetTagText: an index below 0 or past the last box gives
// null, which the first turns into an empty string and the second ignores. Negative values are
// tested before the cast, which would turn -1 into a huge index.
QCheckBox* StudentFeedbackWidget::TagBox(int index) const
{
    if (index < 0 || index >= static_cast<int>(tag_boxes_.size()))
        return nullptr;
    return tag_boxes_[static_cast<size_t>(index)];
}

void StudentFeedbackWidget::BuildForm()
{
    const QString skins = GetSkinsDirPath() + QStringLiteral("/default/student_feedback");
    setWindowFlags(windowFlags() | Qt::Tool);
    resize(454, 316);
    header_image_ = new QPixmap(skins + QStringLiteral("/up_bk.png"));
    // A picture that failed to load has width 0, which would fix the window at no width; the size
    // set above then stays.
    if (!header_image_->isNull())
        setFixedWidth(header_image_->width());

    tag_grid_ = new QGridLayout;
    tag_grid_->setContentsMargins(20, 30, 20, 0);
    for (int i = 0; i < kBoxes; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kDefaultTag), this);
        box->setFont(QFont(QStringLiteral("Microsoft Yahei"), 9));
        box->setFixedHeight(20);
        box->setStyleSheet(QLatin1String(kTagBoxStyle));
        // Three boxes to a row, filled from the left: box 4 lands in row 1, column 1.
        tag_grid_->addWidget(box, i / 3, i % 3);
        tag_boxes_.push_back(box);
    }
    tag_boxes_[2]->setText(QStringLiteral("哈哈哈"));

    main_layout_ = new QVBoxLayout(this);
    main_layout_->setContentsMargins(0, 0, 0, 0);
    // The row and column builders return layouts without a parent, and addLayout hands them to
    // main_layout_. Their widgets are already children of the form.
    main_layout_->addLayout(BuildTitleRow(skins));
    main_layout_->addLayout(BuildPromptRow(skins));
    main_layout_->addLayout(BuildStarRow(skins));
    main_layout_->addLayout(tag_grid_);
    main_layout_->addLayout(BuildCommentColumn());
    // The stretch of 1 gives this last part the spare height, so the rows above stay together.
    main_layout_->addLayout(BuildCommitColumn(), 1);

    BackendServer* backend = BackendServer::GetInstance();
    // Must stay queued: OnCommitButton sets commit_pending_ only when its call returns, so a reply
    // handled inside that call would be dropped as not awaited.
    connect(backend, &BackendServer::SigReqStudentCommentRet, this,
            &StudentFeedbackWidget::OnReqStudentCommentRet, Qt::QueuedConnection);
    connect(backend, &BackendServer::SigReqStarCommentRet, this, &StudentFeedbackWidget::OnReqStarCommentRet,
            Qt::QueuedConnection);

    for (StarRatingButton* star : stars_)
        star->SetMousePress(false);
    // They stay hidden until OnTurnPage shows them for the first chosen star.
    for (QCheckBox* box : tag_boxes_)
        box->hide();
}

QLayout* StudentFeedbackWidget::BuildTitleRow(const QString& skins)
{
    title_label_ = WhiteLabel(QStringLiteral("教师评价"), FontManager::GetFont(FontManager::kFont14),
                              Qt::AlignLeft | Qt::AlignVCenter, this);
    close_button_ = new ImagePushButton(skins + QStringLiteral("/close_normal.png"),
                                        skins + QStringLiteral("/close_hover.png"),
                                        skins + QStringLiteral("/close_pressed.png"), this);
    close_button_->setToolTip(QStringLiteral("关闭"));
    connect(close_button_, &QPushButton::clicked, this, &QWidget::close);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(13, 8, 13, 0);
    row->addWidget(title_label_);
    row->addStretch();
    row->addWidget(close_button_);
    return row;
}

QLayout* StudentFeedbackWidget::BuildPromptRow(const QString& skins)
{
    auto* emoji = new QLabel(this);
    emoji->setPixmap(QPixmap(skins + QStringLiteral("/emoji.png")));
    teacher_name_label_ =
        WhiteLabel(teacher_name_, BoldFont(FontManager::kFont16), Qt::AlignLeft | Qt::AlignVCenter, this);
    // The name is outside data; under QLabel's default automatic detection, a name that looks like
    // markup would be drawn as rich text.
    teacher_name_label_->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignTop);
    row->setContentsMargins(55, 15, 30, 0);
    row->setSpacing(0);
    row->addWidget(emoji);
    row->addWidget(WhiteLabel(QStringLiteral(" 请给 "), BoldFont(FontManager::kFont14),
                              Qt::AlignRight | Qt::AlignVCenter, this));
    row->addWidget(teacher_name_label_);
    row->addWidget(WhiteLabel(QStringLiteral(" 本节课的表现打个分吧!"), BoldFont(FontManager::kFont14),
                              Qt::AlignLeft | Qt::AlignVCenter, this));
    row->addStretch(1);
    return row;
}

QLayout* StudentFeedbackWidget::BuildStarRow(const QString& skins)
{
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    row->setContentsMargins(0, 10, 0, 0);
    row->setSpacing(25);
    // Turns a click on any star into that star's index for OnTurnPage. The clicked signal carries
    // no index, and the empty qOverload selects the map slot without arguments, which finds the
    // star by its sender.
    auto* mapper = new QSignalMapper(this);
    for (int i = 0; i < kStars; ++i) {
        auto* star = new StarRatingButton(skins + QStringLiteral("/star_uncheck.png"),
                                          skins + QStringLiteral("/star_hover.png"),
                                          skins + QStringLiteral("/star_pressed.png"), this);
        star->setStyleSheet(QStringLiteral("QToolButton {background:transparent;}"));
        row->addWidget(star, 0, Qt::AlignTop);
        connect(star, &QToolButton::clicked, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(star, i);
        stars_.append(star);
    }
    connect(mapper, &QSignalMapper::mappedInt, this, &StudentFeedbackWidget::OnTurnPage);
    return row;
}

QLayout* StudentFeedbackWidget::BuildCommentColumn()
{
    comment_edit_ = new TextEdit(this);
    comment_edit_->setFont(FontManager::GetFont(FontManager::kFont12));
    comment_edit_->setFixedHeight(85);
    // Pasted text loses its formatting, in keeping with the plain text that is counted and sent.
    comment_edit_->setAcceptRichText(false);
    // Appended to the present style sheet, since setting the new rule alone would discard what the
    // edit already has.
    comment_edit_->setStyleSheet(
        comment_edit_->styleSheet() +
        QStringLiteral("QTextEdit {background-color: rgba(0, 0, 0, 0);border: 1px solid "
                       "rgb(225, 225, 225);border-radius: 5px;}"));
    comment_edit_->setPlaceholderText(QStringLiteral("你有对老师想说的话吗"));
    comment_edit_->setContentsMargins(5, 5, 5, 5);
    comment_edit_->setAlignment(Qt::AlignTop);
    // Connected after the setup above because OnTextChanged writes to counter_label_, which is
    // created next; the text must not change between the two.
    connect(comment_edit_, &QTextEdit::textChanged, this, &StudentFeedbackWidget::OnTextChanged);

    counter_label_ = new QLabel(QStringLiteral("0/%1").arg(comment_limit_), this);
    counter_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setAlignment(Qt::AlignTop);
    column->setContentsMargins(20, 0, 20, 0);
    column->addWidget(comment_edit_);
    column->addWidget(counter_label_);
    return column;
}

QLayout* StudentFeedbackWidget::BuildCommitColumn()
{
    commit_button_ = new QPushButton(QStringLiteral("提交"), this);
    commit_button_->setFixedSize(122, 36);
    commit_button_->setObjectName(QStringLiteral("StudentFeedbackWidget_CommitButton"));
    commit_button_->setFont(FontManager::GetFont(FontManager::kFont14));
    // Enabled by OnTurnPage, so nothing can be sent by this button before a star is chosen.
    commit_button_->setEnabled(false);
    commit_button_->setStyleSheet(QLatin1String(kCommitStyle));
    connect(commit_button_, &QPushButton::clicked, this, &StudentFeedbackWidget::OnCommitButton);
    auto* column = new QVBoxLayout;
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop | Qt::AlignVCenter);
    column->setContentsMargins(0, 0, 0, 20);
    column->addWidget(commit_button_);
    return column;
}

void StudentFeedbackWidget::OnTurnPage(int index)
{
    if (index < 0 || index >= kStars)
        return;
    for (QCheckBox* box : tag_boxes_)
        box->show();
    if (!commit_button_->isEnabled())
        commit_button_->setEnabled(true);
    // Stored before the request, as OnReqStarCommentRet compares each reply with it.
    star_index_ = index;
    // The backend's levels count from 1: the third star has index 2 and is sent as "3".
    BackendServer::GetInstance()->ReqStarComment(std::to_string(index + 1), true);
    // Lights the chosen star and those before it: index 2 lights stars 0, 1 and 2 and clears the
    // rest.
    for (int i = 0; i < kStars; ++i)
        stars_[i]->SetMousePress(i <= index);
}

void StudentFeedbackWidget::OnReqStarCommentRet(StarCommentResponse response)
{
    // Only the answer for the level now chosen: an answer for a level chosen
    // before, or one nobody here asked for, is not ours.
    if (star_index_ < 0 || response.star != std::to_string(star_index_ + 1))
        return;
    // Copied before being overwritten, to compare tag ids box by box. If box 0 stood for id "a"
    // and now stands for "b", its check is cleared; if the same star is clicked again and "a"
    // returns, the check survives.
    const std::vector<Tag> previous = tags_;
    tags_ = response.data;
    // Limits the loop to the shorter list, so tags beyond the last box are not shown.
    const size_t shown = std::min(tags_.size(), tag_boxes_.size());
    for (size_t i = 0; i < shown; ++i) {
        QCheckBox* box = tag_boxes_[i];
        box->setText(QString::fromUtf8(tags_[i].content.c_str()));
        // A check stands for a tag; a box that now stands for another one
        // starts unchecked.
        if (i >= previous.size() || previous[i].classAppraiseStarUuid != tags_[i].classAppraiseStarUuid)
            box->setChecked(false);
    }
}

void StudentFeedbackWidget::OnTextChanged()
{
    if (CutEditToUnits(comment_edit_, comment_limit_))
        return;  // the put-back text raised this slot again
    // The size counts UTF-16 units rather than visible characters, so an emoji outside the basic
    // plane adds 2.
    counter_label_->setText(
        QStringLiteral("%1/%2").arg(comment_edit_->toPlainText().size()).arg(comment_limit_));
}

void StudentFeedbackWidget::OnCommitButton()
{
    // A second press while the first is unanswered would send the same feedback twice.
    if (commit_pending_)
        return;
    if (star_index_ < 0) {
        ShowInformation(QStringLiteral("请选择评价等级"));
        return;
    }
    std::vector<std::string> uuids;
    // The same bound as when the boxes were filled, so a box without a tag behind it is not read.
    const size_t boxes = std::min(tags_.size(), tag_boxes_.size());
    for (size_t i = 0; i < boxes; ++i) {
        if (tag_boxes_[i]->isChecked())
            uuids.push_back(tags_[i].classAppraiseStarUuid);
    }
    // At least one tag is required. Before the first tag reply tags_ is empty, so a commit pressed
    // that early also ends here.
    if (uuids.empty()) {
        ShowInformation(QStringLiteral("请选择标签"));
        return;
    }
    // Holds the call's own result: if it returns false no reply is awaited, and the button can be
    // pressed again at once.
    commit_pending_ = BackendServer::GetInstance()->ReqStudentComment(
        course_id_.toUtf8().toStdString(), std::to_string(star_index_ + 1),
        comment_edit_->toPlainText().toUtf8().toStdString(), uuids, true);
}

void StudentFeedbackWidget::OnReqStudentCommentRet(StudentCommentResponse response)
{
    if (!commit_pending_)
        return;  // not an answer to this form
    // Cleared for a failed reply as well, so the student can press again; the form then stays open
    // with its text.
    commit_pending_ = false;
    if (response.hasError) {
        ShowInformation(QString::fromUtf8(response.message.c_str()));
        return;
    }
    ShowInformation(QStringLiteral("提交成功"));
    // Clearing raises textChanged, so the counter is brought up to date through OnTextChanged.
    comment_edit_->clear();
    close();
}

void StudentFeedbackWidget::ShowInformation(const QString& text)
{
    showInformation(this, text, QString(), true, UserManager::GetInstance()->GetRole());
}

void StudentFeedbackWidget::paintEvent(QPaintEvent* event)
{
    // The base class paints first, then the white body, then the header picture, because each
    // later fill covers what lies beneath it.
    MoveWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const QRect body = shadowRect();
    painter.fillRect(body, Qt::white);
    // If the picture could not be loaded, the header area simply stays white.
    if (header_image_ && !header_image_->isNull())
        painter.fillRect(QRect(shadowWidth(), shadowHeight(), body.width(), header_image_->height()),
                         QBrush(*header_image_));
}

}  // namespace velqo
