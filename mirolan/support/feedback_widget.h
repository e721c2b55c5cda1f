#pragma once

#include "libbedrock/api/feedback_records.h"
#include "libuiparts/move_widget.h"

#include <QPixmap>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velqo {

class ImagePushButton;
class TextEdit;

// The opinion feedback form: free text sent with the system name and the
// client's version. With a limit above 0 the text is cut to that many UTF-16
// units and a counter shows what is left. It acts only on the reply to its
// own request, and ignores presses while that request runs.
class FeedbackWidget : public MoveWidget {
    Q_OBJECT
public:
    FeedbackWidget(QWidget* parent, int limit);
    ~FeedbackWidget() override;

    QLabel* GetTitleLabel() const { return title_label_; }
    TextEdit* GetTextEdit() const { return text_edit_; }
    QPushButton* GetCommitButton() const { return commit_button_; }
    QLabel* GetCounterLabel() const { return counter_label_; }
    int GetLimit() const { return limit_; }

    // The counter's rich text for n units left.
    static QString CounterText(int left);

public slots:
    void OnCloseWidget();
    void OnTextChanged();
    void OnCommitButton();
    void OnFeedbackResponse(FeedbackResponse response);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The information box in the current role's look.
    void ShowInformation(const QString& text);
    // The title band and the grey panel behind the text.
    void PaintTitleImage(QPainter& painter, const QPixmap& image);
    void SetTitleImage(const QPixmap& image) { title_image_ = image; }

private:
    void InitUI();

    QPixmap title_image_;
    QLabel* title_label_ = nullptr;
    ImagePushButton* close_button_ = nullptr;
    TextEdit* text_edit_ = nullptr;
    QLabel* counter_label_ = nullptr;
    QPushButton* commit_button_ = nullptr;
    QHBoxLayout* title_layout_ = nullptr;
    QHBoxLayout* text_layout_ = nullptr;
    QHBoxLayout* button_layout_ = nullptr;
    QVBoxLayout* main_layout_ = nullptr;
    int limit_ = 0;
    bool request_pending_ = false;
};

// The same form in the student look, limited to 140 characters.
class StudentAdviseFeedbackWidget : public FeedbackWidget {
    Q_OBJECT
public:
    explicit StudentAdviseFeedbackWidget(QWidget* parent = nullptr);

private:
    void ApplyStudentSkin();
};

}  // namespace velqo
