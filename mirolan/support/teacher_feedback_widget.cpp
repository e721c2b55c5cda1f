/*
 * Turns the shared feedback form into the teacher's comment form and carries one request at a time
 * from the button to the reply. InitUI restyles the base form's controls and moves the commit
 * click to OnCommitButtonEx, which sends the text and notes the result in request_pending_.
 * OnReqTeacherCommentRet acts only while that flag is set, so a reply signal without a request
 * from this form does nothing. A failed reply leaves the form open with its text for another try;
 * a good one clears and closes it.
 */
#include "mirolan/support/teacher_feedback_widget.h"

#include "libuiparts/custom_color_placeholder_text_edit.h"
#include "mirolan/backend/backend_server.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace velqo {

TeacherFeedbackWidget::TeacherFeedbackWidget(const QString& course_id, const QString& second_text,
                                             QWidget* parent)
    : FeedbackWidget(parent, 150), course_id_(course_id), second_text_(second_text)
{
    InitUI();
}

TeacherFeedbackWidget::TeacherFeedbackWidget(QWidget* parent)
    : TeacherFeedbackWidget(QString(), QString(), parent)
{
}

QString TeacherFeedbackWidget::PlaceholderText()
{
    return QStringLiteral(
        "其他老师都这么写\n"
        "本节考点：考点XXX、考点XXX\n"
        "教学目标：让学生掌握什么知识点，运用到什么程度等\n"
        "上课情况：学生学习态度、学习能力、知识点掌握情况等。\n"
        "课后建议：说明学生优点、缺点、需要加强的地方等。");
}

void TeacherFeedbackWidget::InitUI()
{
    resize(480, 70);
    title_image_.load(GetSkinsDirPath() + QStringLiteral("/default/MainWindow/title_bk.png"));
    GetTitleLabel()->setText(QStringLiteral("老师反馈"));
    GetTextEdit()->setPlaceholderText(PlaceholderText());
    GetTextEdit()->setFixedHeight(138);
    QPushButton* commit = GetCommitButton();
    // Appended to the button's present sheet, so its other rules stay and these later ones win
    // where both set the same property.
    commit->setStyleSheet(
        commit->styleSheet() +
        QStringLiteral("QPushButton#FeedbackWidget_CommitButton {background-color: "
                       "#5e85c8;}QPushButton#FeedbackWidget_CommitButton:hover "
                       "{background-color: #7e9dd3;}QPushButton#FeedbackWidget_CommitButton:"
                       "pressed {background-color: #4b6aa0;}QPushButton#FeedbackWidget_"
                       "CommitButton:disabled {background-color: rgb(179, 179, 179);}"));
    // A click must reach OnCommitButtonEx alone; with the base connection left in place,
    // OnCommitButton would run for the same click.
    disconnect(commit, &QPushButton::clicked, this, &FeedbackWidget::OnCommitButton);
    connect(commit, &QPushButton::clicked, this, &TeacherFeedbackWidget::OnCommitButtonEx);
    // Queued, so the slot runs after OnCommitButtonEx has stored request_pending_, even when the
    // signal is emitted from inside the request call.
    connect(BackendServer::GetInstance(), &BackendServer::SigReqTeacherCommentRet, this,
            &TeacherFeedbackWidget::OnReqTeacherCommentRet, Qt::QueuedConnection);
}

void TeacherFeedbackWidget::OnCommitButtonEx()
{
    if (request_pending_)
        return;
    const QString text = GetTextEdit()->toPlainText();
    // Trimming serves the test only; the text sent keeps its outer spaces and line breaks.
    if (text.trimmed().isEmpty()) {
        ShowInformation(QStringLiteral("不能发送空白信息"));
        return;
    }
    // Through the local 8-bit code page and back: what it cannot hold goes
    // over as its replacement character.
    const QString content = QString::fromLocal8Bit(text.toLocal8Bit());
    // A false result leaves the flag clear, so the next click may send again.
    request_pending_ = BackendServer::GetInstance()->ReqTeacherComment(course_id_.toUtf8().toStdString(),
                                                                       content.toUtf8().toStdString(), true);
}

void TeacherFeedbackWidget::OnReqTeacherCommentRet(TeacherCommentResponse response)
{
    if (!request_pending_)
        return;  // not an answer to this form
    request_pending_ = false;
    if (response.hasError) {
        ShowInformation(QStringLiteral("提交失败，请检查网络连接是否正常"));
        return;
    }
    ShowInformation(QStringLiteral("提交成功"));
    GetTextEdit()->clear();
    close();
}

void TeacherFeedbackWidget::paintEvent(QPaintEvent* event)
{
    FeedbackWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintTitleImage(painter, title_image_);
    painter.setBrush(QColor(240, 244, 245));
    // At a width of 480 the panel runs from 26 to 455, leaving 25 pixels on the right; 87 pixels
    // stay free below it.
    painter.drawRoundedRect(QRect(26, 64, width() - 51, height() - 151), 5, 5);
}

}  // namespace velqo
