#pragma once

#include "libbedrock/api/feedback_records.h"
#include "libuiparts/move_widget.h"

#include <QList>
#include <QPixmap>
#include <QString>

#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velqo {

class ImagePushButton;
class StarRatingButton;
class TextEdit;

// The student's rating of a finished lesson: one to five stars, at least one
// of the tags the backend offers for the chosen level, and an optional
// comment of at most 140 characters. Closes itself once the rating is
// accepted. Boxes without a tag of the current level send nothing; a box
// whose tag changed with the level is unchecked.
class StudentFeedbackWidget : public MoveWidget {
    Q_OBJECT
public:
    using Tag = StarCommentResponse::ListItem;
    static constexpr int kStars = 5;
    static constexpr int kBoxes = 6;

    StudentFeedbackWidget(const QString& course_id, const QString& teacher_name, QWidget* parent = nullptr);
    explicit StudentFeedbackWidget(QWidget* parent = nullptr);
    ~StudentFeedbackWidget() override;

    QString GetCourseId() const { return course_id_; }
    void SetCourseId(const QString& id) { course_id_ = id; }
    QString GetTeacherName() const { return teacher_name_; }
    void SetTeacherName(const QString& name) { teacher_name_ = name; }
    int GetStarIndex() const { return star_index_; }
    QGridLayout* GetTagGrid() const { return tag_grid_; }
    // Empty outside 0 to 5; setting ignores such an index.
    QString GetTagText(int index) const;
    void SetTagText(int index, const QString& text);

    // Controls, for the openers' checks and tests.
    StarRatingButton* Star(int index) const { return stars_.value(index); }
    QCheckBox* TagBox(int index) const;
    TextEdit* GetCommentEdit() const { return comment_edit_; }
    QLabel* GetCounterLabel() const { return counter_label_; }
    QPushButton* GetCommitButton() const { return commit_button_; }

public slots:
    void OnTurnPage(int index);
    void OnTextChanged();
    void OnCommitButton();
    void OnReqStudentCommentRet(StudentCommentResponse response);
    void OnReqStarCommentRet(StarCommentResponse response);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildForm();
    QLayout* BuildTitleRow(const QString& skins);
    QLayout* BuildPromptRow(const QString& skins);
    QLayout* BuildStarRow(const QString& skins);
    QLayout* BuildCommentColumn();
    QLayout* BuildCommitColumn();
    void ShowInformation(const QString& text);

    QString course_id_;
    QString teacher_name_;
    QPixmap* header_image_ = nullptr;
    QLabel* title_label_ = nullptr;
    QLabel* teacher_name_label_ = nullptr;
    ImagePushButton* close_button_ = nullptr;
    QList<StarRatingButton*> stars_;
    std::vector<QCheckBox*> tag_boxes_;
    TextEdit* comment_edit_ = nullptr;
    QLabel* counter_label_ = nullptr;
    QPushButton* commit_button_ = nullptr;
    QVBoxLayout* main_layout_ = nullptr;
    int star_index_ = -1;
    QGridLayout* tag_grid_ = nullptr;
    std::vector<Tag> tags_;
    int comment_limit_ = 140;
    bool commit_pending_ = false;
};

}  // namespace velqo
