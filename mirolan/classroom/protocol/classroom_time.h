// The lesson clock. From the course's start and end times and the server
// time of the enter-classroom reply it finds how far the lesson has run,
// waits for the start when it has not begun, then counts the model's
// remaining seconds down once a second. Extensions granted elsewhere add
// to the model's counters and the clock simply counts on from them.
#pragma once

#include "libbedrock/api/classroom_records.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTimer;

namespace velqo {

class ClassroomModel;

class ClassroomTime : public QObject {
    Q_OBJECT
public:
    // Shows a short notice to the user (the shared toast by default).
    using Notice = std::function<void(const QString&)>;

    static constexpr int kTickMs = 1000;
    static constexpr int kWarningSeconds = 180;
    static constexpr int kAutoDelayMinutes = 5;

    // Reads the model's classroom and starts at once (SetCourseTime).
    explicit ClassroomTime(ClassroomModel* model, int tick_ms = kTickMs, Notice notice = Notice());
    ~ClassroomTime() override;

    // The lesson length as "HH:MM:SS".
    QString GetLengthText() const;

    // "HH:MM[:SS]" as seconds of the day, seconds ignored; -1 when the text
    // has no hour and minute.
    static int ParseClockText(const std::string& text);
    // "HH:MM:SS"; below 0 reads 00:00:00, above 99:59:59 stays there.
    static QString FormatSeconds(int seconds);
    static constexpr int kMaxClockSeconds = 100 * 3600 - 1;

    // The lesson is over: the clock counts no more and asks for nothing.
    void Stop();

    // Where the clock stands.
    bool IsWaiting() const;
    bool IsRunning() const;
    int GetSecondsToStart() const { return seconds_to_start_; }
    int GetElapsedSeconds() const { return elapsed_seconds_; }

signals:
    // The remaining time as "HH:MM:SS", every tick of the running lesson.
    void SigCourseTime(QString text);
    // This client should ask the backend to finish the course.
    void SigHttpRequestFinishCourse(bool finish);
    // Minutes of an automatic extension to ask for.
    void SigAutoDelayCourse(int minutes);
    // The lesson is running: the finish-class button may be used.
    void SigRequestFinishClassBtnEnable(bool enable);

public slots:
    void OnTimerOut();
    void OnBeforeCourseTimeOut();

private:
    void SetCourseTime();
    void StartCountdown(int elapsed);
    void WarnBeforeEnd();
    bool ShouldRequestFinish() const;
    std::unique_ptr<QTimer> MakeTimer(void (ClassroomTime::*slot)());

    int elapsed_seconds_ = 0;
    int seconds_to_start_ = 0;
    int length_seconds_ = 0;
    int auto_delay_minutes_ = 0;
    int start_second_ = 0;
    int end_second_ = 0;
    int remaining_at_start_ = 0;
    ClassRoomModuleInfo classroom_info_;
    std::unique_ptr<QTimer> class_timer_;
    std::unique_ptr<QTimer> wait_timer_;
    ClassroomModel* model_ = nullptr;
    int tick_ms_ = kTickMs;
    Notice notice_;
};

}  // namespace velqo
