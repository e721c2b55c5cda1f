#pragma once

#include "mirolan/backend/reply_metatypes.h"

#include "libuiparts/move_widget.h"

#include <QString>

class QLabel;
class QMovie;
class QPushButton;
class QStackedWidget;

namespace velqo {

class MessageBoxTitleWidget;

// The small modal dialog shown while a teacher enters a lesson: a loading
// page while the enter request runs, a failure page with a retry button.
// It sends nothing itself: after the enter delay from being shown, and on
// every retry, it asks through SigRetry; the outcome comes back through
// OnEnterResult or OnEnterRet. Success ends the modal run with kEnteredResult.
class ClassroomEnterWidget : public MoveWidget {
    Q_OBJECT
public:
    static constexpr int kEnteredResult = 0x4000;
    static constexpr int kLoadingPage = 0;
    static constexpr int kFailurePage = 1;
    static constexpr int kDefaultEnterDelayMs = 1000;

    explicit ClassroomEnterWidget(QWidget* parent = nullptr);
    ~ClassroomEnterWidget() override;

    void SetCourseId(const QString& course_id) { course_id_ = course_id; }
    void SetEnterDelay(int milliseconds) { enter_delay_ms_ = milliseconds; }
    // Why entering cannot succeed (a refused login, with the server's own
    // words): the failure page says it in place of its network hint.
    void SetFailureReason(const QString& reason);
    QLabel* GetFailureHint() const { return hint_; }

    QStackedWidget* GetPages() const { return pages_; }
    MessageBoxTitleWidget* GetTitle() const { return title_; }
    QPushButton* GetRetryButton() const { return retry_; }
    QLabel* GetLoadingLabel() const { return loading_; }

signals:
    void SigRetry(QString course_id);

public slots:
    void OnEnterRet(EnterCourseRoomResponse response);
    void OnEnterResult(bool success);
    void OnRetry();

protected:
    void showEvent(QShowEvent* event) override;
    // The animation now playing; the student look replaces it.
    void SetLoadingAnimation(const QString& path);

private:
    void InitUI();
    QWidget* BuildLoadingPage(const QString& folder);
    QWidget* BuildFailurePage(const QString& folder);

    QStackedWidget* pages_ = nullptr;
    MessageBoxTitleWidget* title_ = nullptr;
    QPushButton* retry_ = nullptr;
    QLabel* loading_ = nullptr;
    QLabel* hint_ = nullptr;
    QString course_id_;
    int enter_delay_ms_ = kDefaultEnterDelayMs;
    // Not a child: the label only shows it.
    QMovie* movie_ = nullptr;
};

// The student's look of the same dialog.
class StudentClassroomEnterWidget : public ClassroomEnterWidget {
    Q_OBJECT
public:
    explicit StudentClassroomEnterWidget(QWidget* parent = nullptr);

private:
    void InitStyle();
};

}  // namespace velqo
