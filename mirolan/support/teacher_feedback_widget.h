#pragma once

#include "libbedrock/api/feedback_records.h"
#include "mirolan/support/feedback_widget.h"

#include <QPixmap>
#include <QString>

namespace velqo {

// The teacher's comment on a finished lesson: the feedback form with 150
// characters, its own title and a model text, sending a teacher comment for
// the course. It acts only on the reply to its own comment request; a
// feedback reply meant for another form leaves it alone.
class TeacherFeedbackWidget : public FeedbackWidget {
    Q_OBJECT
public:
    TeacherFeedbackWidget(const QString& course_id, const QString& second_text, QWidget* parent = nullptr);
    explicit TeacherFeedbackWidget(QWidget* parent = nullptr);

    QString GetCourseId() const { return course_id_; }

    // The five-line model comment shown while the box is empty.
    static QString PlaceholderText();

public slots:
    void OnCommitButtonEx();
    void OnReqTeacherCommentRet(TeacherCommentResponse response);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void InitUI();

    QString course_id_;
    QString second_text_;  // kept for the openers; the form shows nothing of it
    QPixmap title_image_;
    bool request_pending_ = false;
};

}  // namespace velqo
