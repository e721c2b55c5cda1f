#pragma once

// What the main-window tests share: the binary's devserver, the role of the
// session, a recorder of restarts, the answers of the modal boxes, and a
// lesson presenter that notes what is asked of it.

#include "mirolan/classroom/lesson/classroom_presenter.h"
#include "mirolan/window/main_window.h"

#include "libuiparts/message_widget.h"

#include "tests/support/http_stub.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velqo::test {

void SetRole(int role);

// Counts restart requests while it lives.
class RestartRecorder {
public:
    explicit RestartRecorder(QStringList* events = nullptr);
    ~RestartRecorder();
    int Count() const { return count_; }

private:
    int count_ = 0;
};

// One modal message box as the user saw it.
struct SeenBox {
    QString text;
    QPointer<QWidget> parent;
};

// Answers every message box with a button (Yes, No, or the close button
// when none) and keeps what each showed; other modal runs answer 0.
class BoxAnswers {
public:
    explicit BoxAnswers(QMessageBox::StandardButton answer, QStringList* events = nullptr);
    ~BoxAnswers();
    const std::vector<SeenBox>& Seen() const { return seen_; }
    QStringList Texts() const;

private:
    std::vector<SeenBox> seen_;
};

// A lesson presenter with a plain classroom window.
class FakeClassroomPresenter : public ClassroomPresenter {
public:
    explicit FakeClassroomPresenter(QStringList* events, bool* deleted = nullptr);
    ~FakeClassroomPresenter() override;
    void LeaveClassroomChannels() override;
    void CloseView() override;
    void ShowClassroom() override;

private:
    QStringList* events_;
    bool* deleted_;
    std::unique_ptr<QWidget> view_;
};

// The main window with a lesson that a test can start.
class LessonMainWindow : public MainWindow {
public:
    ClassroomPresenter* CreateClassroomPresenter() override;
    void StartLesson(QStringList* events, bool* deleted = nullptr);
    ClassroomPresenter* Lesson() const { return classroom_presenter_; }

private:
    QStringList* events_ = nullptr;
    bool* deleted_ = nullptr;
};

// A 200 reply with a body of a type.
test::HttpReply Page(const QByteArray& body, const QByteArray& type);

// Whether the shared toast is up with this text.
bool ToastShows(const QString& text);

// With MIROLAN_SHOTS=<folder>, keeps a picture of the whole screen there as
// <name>.png, to be looked at.
void KeepScreen(const QString& name);

// Leaves no window or toast of a test behind for the next one.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace velqo::test
