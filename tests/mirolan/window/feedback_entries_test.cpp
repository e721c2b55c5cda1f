// Where the feedback, rating and comment forms open from: the home page's
// requests (from a real page over the bridge), the student title bar, the
// main menu and the tray, each as its role asks; and the update entries.
#include "mirolan/window/feedback_form_runner.h"
#include "mirolan/window/home_page_web_widget.h"
#include "mirolan/window/main_window.h"
#include "mirolan/window/main_window_title_widget.h"
#include "mirolan/window/title_main_menu.h"

#include "mirolan/support/feedback_widget.h"
#include "mirolan/support/student_feedback_widget.h"
#include "mirolan/support/teacher_feedback_widget.h"

#include "libpagehost/allowed_pages.h"
#include "libuiparts/main_menu.h"

#include "tests/mirolan/window/window_test_support.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace velqo {
namespace {

using test::ScopedModalAnswerer;
using test::WaitUntil;

// One form as the modal run met it.
struct SeenForm {
    QString type;
    // Null when the form was opened without a parent; the pointer is compared, not followed.
    QWidget* parent = nullptr;
    // Stays at -1 when the dialog is not an opinion form, which keeps that apart from 0, the
    // unlimited form.
    int limit = -1;          // opinion forms
    QString course;          // rating and comment forms
    QString teacher;         // rating form
    bool had_owner = false;  // the runner knew it as the open form
};

// Copies what the tests need while the dialog is still alive, since they check it after the form
// has closed. The type comes from the meta-object and so includes the namespace.
SeenForm Describe(QObject* dialog)
{
    SeenForm seen;
    seen.type = QString::fromLatin1(dialog->metaObject()->className());
    auto* widget = qobject_cast<QWidget*>(dialog);
    // A dialog that is not a widget gets a null parent as well.
    seen.parent = widget ? widget->parentWidget() : nullptr;
    if (auto* opinion = qobject_cast<FeedbackWidget*>(dialog))
        seen.limit = opinion->GetLimit();
    if (auto* comment = qobject_cast<TeacherFeedbackWidget*>(dialog))
        seen.course = comment->GetCourseId();
    if (auto* rating = qobject_cast<StudentFeedbackWidget*>(dialog)) {
        seen.course = rating->GetCourseId();
        seen.teacher = rating->GetTeacherName();
    }
    // Has to be asked during the modal run, because the runner forgets the form once it has
    // closed.
    seen.had_owner = FeedbackFormRunner::OpenForm() == dialog;
    return seen;
}

HomePageWebWidget* HomePage(QWidget& window)
{
    return window.findChild<HomePageWebWidget*>();
}

// Null means that this role has no such entry: either the title bar is not the student's, or it
// has no menu, or no action carries the text.
QAction* TitleMenuEntry(MainWindow& window, const QString& text)
{
    auto* bar = qobject_cast<StudentMainWindowTitleWidget*>(window.CreateTitleWidget());
    if (!bar || !bar->GetMenu())
        return nullptr;
    for (QAction* action : bar->GetMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

using FeedbackEntries = test::WindowTest;

// These two entries ignore the role: they open the plain form without a parent and with limit 0,
// where the home page's form belongs to the window and is limited to 140.
TEST_F(FeedbackEntries, MenuAndTrayOpenTheUnlimitedFormForEveryRole)
{
    for (int role = 0; role <= 5; ++role) {
        SCOPED_TRACE(role);
        test::SetRole(role);
        MainWindow window;
        window.InitializeWindow();
        std::vector<SeenForm> seen;
        // Called with each modal dialog in place of a user, and its return value ends the run. The
        // vector is declared first because the lambda refers to it and must not outlive it.
        ScopedModalAnswerer answerer([&seen](QObject* dialog) {
            seen.push_back(Describe(dialog));
            return 0;
        });
        // Emitting the menu's signal stands for choosing the entry. The form runs and closes
        // within the call, so the list can be checked without waiting.
        emit window.GetMainMenu()->Feedback();
        window.OnTrayMenuFeedback();
        ASSERT_EQ(seen.size(), 2u);
        for (const SeenForm& form : seen) {
            EXPECT_EQ(form.type, "velqo::FeedbackWidget");
            EXPECT_EQ(form.parent, nullptr);
            EXPECT_EQ(form.limit, 0);
            EXPECT_TRUE(form.had_owner);
        }
        // Once the forms have closed the runner must hold none; a leftover would make it take the
        // next request for a repeat.
        EXPECT_EQ(FeedbackFormRunner::OpenForm(), nullptr);
    }
}

// Role 0 gets the plain form and role 1 the student's, both owned by the window. Roles 2 to 5 get
// nothing from the home page.
TEST_F(FeedbackEntries, HomePageAndTitleBarOpenTheFormOfTheRole)
{
    for (int role = 0; role <= 5; ++role) {
        SCOPED_TRACE(role);
        test::SetRole(role);
        MainWindow window;
        window.InitializeWindow();
        std::vector<SeenForm> seen;
        ScopedModalAnswerer answerer([&seen](QObject* dialog) {
            seen.push_back(Describe(dialog));
            return 0;
        });
        emit HomePage(window)->SigFeedback();
        QAction* entry = TitleMenuEntry(window, QStringLiteral("意见反馈"));
        // The entry exists in the student's title bar alone, so role 1 has two ways to the form
        // and role 0 has one.
        EXPECT_EQ(entry != nullptr, role == 1);
        if (entry)
            entry->trigger();
        if (role > 1) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        // Role 1 opened the form from the page and from the menu, role 0 from the page.
        ASSERT_EQ(seen.size(), role == 1 ? 2u : 1u);
        for (const SeenForm& form : seen) {
            EXPECT_EQ(form.type, role == 0 ? "velqo::FeedbackWidget" : "velqo::StudentAdviseFeedbackWidget");
            EXPECT_EQ(form.parent, &window);
            EXPECT_EQ(form.limit, 140);
        }
    }
}

// The program folder's updater, replaced by a script that notes its
// arguments, one a line, after their count.
class FakeUpdater {
public:
    FakeUpdater()
        : path_(QCoreApplication::applicationDirPath() + "/update"),
          record_(test::TestEnvironment::MakeFolder("fake-updater") + "/arguments")
    {
        EXPECT_FALSE(QFile::exists(path_)) << "the program folder has an updater of its own";
        QFile script(path_);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record_.toUtf8() + ".part'\nmv '" +
                     record_.toUtf8() + ".part' '" + record_.toUtf8() + "'\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    // The fake lies in the real program folder, where it would be found by other tests if it
    // stayed.
    ~FakeUpdater() { QFile::remove(path_); }
    void Remove() { QFile::remove(path_); }

    // The arguments of the last start, waited for and taken.
    QStringList TakeArguments()
    {
        // The updater is a process of its own, so its record turns up some time after the start.
        // On a timeout the marker returned matches no expected list and shows up in the failure
        // text.
        if (!WaitUntil([this] { return QFile::exists(record_); }, 10000))
            return {"<not started>"};
        QFile file(record_);
        file.open(QIODevice::ReadOnly);
        // Skipping empty parts drops the piece after the last line break. It would drop an empty
        // argument too, but the count in the first line would still include it.
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        file.close();
        // Taken away so that the next call waits for a new start instead of reading this one
        // again.
        QFile::remove(record_);
        return lines;
    }
    bool Started() const { return QFile::exists(record_); }

private:
    QString path_;
    QString record_;
};

TEST_F(FeedbackEntries, UpdateEntriesStartTheUpdaterWithItsWindowOnlyWhenItIsThere)
{
    test::SetRole(1);
    MainWindow window;
    window.InitializeWindow();
    FakeUpdater updater;
    emit window.GetMainMenu()->Update();
    EXPECT_EQ(updater.TakeArguments(), (QStringList{"1", "-update"}));
    window.OnTrayMenuUpdate();
    EXPECT_EQ(updater.TakeArguments(), (QStringList{"1", "-update"}));

    updater.Remove();
    emit window.GetMainMenu()->Update();
    window.OnTrayMenuUpdate();
    // Something that must not happen cannot be waited for, so the test gives a wrongly started
    // process half a second to leave its record.
    test::Settle(500);
    EXPECT_FALSE(updater.Started());
}

// A local page that sends the requests the test hands it and reports each
// hand-over as profile photo address "sent:<n>".
class PageRequests : public test::WindowTest {
protected:
    void SetUp() override
    {
        test::WindowTest::SetUp();
        const QString folder = QDir::tempPath() + "/feedback-pages";
        QDir().mkpath(folder);
        // The folder has to be allowed before Load opens a page from it.
        AllowedPages::AllowFolder(folder);
        page_file_ = folder + "/ask.html";
        QFile file(page_file_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The page passes on a batch in order and then reports sent with its running number. That
        // report goes the same way behind the requests, so its arrival shows that the whole batch
        // was handed over. It does not show that a form has closed.
        file.write(R"(<!doctype html><html><body><script>
          var bridge = window.clientBridge;
          var sent = 0;
          function ask(o) { bridge.invokeMethod('callClientFun', JSON.stringify(o)); }
          bridge.addEventListener('send', function (data) {
            JSON.parse(data.args).forEach(ask);
            ask({ requesttype: 34, data: { url: 'sent:' + (++sent) } });
          });
          ask({ requesttype: 34, data: { url: 'ready' } });
        </script></body></html>)");
    }

    // Loads the page into the window's home page, ready for requests.
    void Load(MainWindow& window)
    {
        // Load has to come before Saw and Send, which use the spy it creates and the counter it
        // resets.
        HomePageWebWidget* page = HomePage(window);
        // A new page counts its batches from one again.
        batches_ = 0;
        // Replaces the spy on the page of the previous window, and is made before the load so that
        // the ready report cannot be missed.
        photos_ = std::make_unique<QSignalSpy>(page, &HomePageWebWidget::SigProfilePhotoUrl);
        page->load(QUrl::fromLocalFile(page_file_).toString());
        window.show();
        ASSERT_TRUE(WaitUntil([this] { return Saw("ready"); }, 30000));
    }
    bool Saw(const QString& url) const
    {
        // The spy keeps all reports since the load, so one that came earlier is still found,
        // however late the question.
        for (const QList<QVariant>& call : *photos_) {
            if (call.value(0).toString() == url)
                return true;
        }
        return false;
    }
    // Hands the page requests; true once it has sent them all.
    bool Send(MainWindow& window, const QString& requests)
    {
        // Kept in a local so that the wait looks for this batch's number: the first Send after a
        // load waits for sent:1, the second for sent:2.
        const int batch = ++batches_;
        HomePage(window)->callJavaScript("send", requests.toStdWString());
        // The wait runs the event loop, and the forms open inside it. A modal form therefore runs
        // within Send, and the test continues after it has closed.
        return WaitUntil([&] { return Saw(QStringLiteral("sent:%1").arg(batch)); }, 30000);
    }

    QString page_file_;
    std::unique_ptr<QSignalSpy> photos_;
    // Must stay in step with the page's own counter, or Send waits for a number that never comes.
    int batches_ = 0;
};

TEST_F(PageRequests, EachRequestOpensItsFormForTheRole)
{
    struct Row {
        int role;
        const char* requests;
        // The forms expected, in order; an empty list means that the request must open nothing for
        // this role.
        std::vector<const char*> forms;
    };
    // Request 16 depends on the role and opens nothing for role 3. Requests 19 and 22 carry the
    // lesson they are about, and the form must receive those values.
    const Row rows[] = {
        {0, R"([{"requesttype":16}])", {"velqo::FeedbackWidget"}},
        {1, R"([{"requesttype":16}])", {"velqo::StudentAdviseFeedbackWidget"}},
        {3, R"([{"requesttype":16}])", {}},
        {1,
         R"([{"requesttype":19,"courseUuid":"c-19","teacherName":"王老师"}])",
         {"velqo::StudentFeedbackWidget"}},
        {0, R"([{"requesttype":22,"courseUuid":"c-22"}])", {"velqo::TeacherFeedbackWidget"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.requests);
        test::SetRole(row.role);
        MainWindow window;
        window.InitializeWindow();
        Load(window);
        std::vector<SeenForm> seen;
        ScopedModalAnswerer answerer([&seen](QObject* dialog) {
            seen.push_back(Describe(dialog));
            return 0;
        });
        ASSERT_TRUE(Send(window, row.requests));
        ASSERT_EQ(seen.size(), row.forms.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            const SeenForm& form = seen[i];
            EXPECT_EQ(form.type, row.forms[i]);
            // The rating and comment forms stand without a parent; the opinion forms belong to the
            // window and have the limit of 140.
            if (form.type == "velqo::StudentFeedbackWidget") {
                EXPECT_EQ(form.parent, nullptr);
                EXPECT_EQ(form.course, "c-19");
                EXPECT_EQ(form.teacher, QStringLiteral("王老师"));
            } else if (form.type == "velqo::TeacherFeedbackWidget") {
                EXPECT_EQ(form.parent, nullptr);
                EXPECT_EQ(form.course, "c-22");
            } else {
                EXPECT_EQ(form.parent, &window);
                EXPECT_EQ(form.limit, 140);
            }
        }
    }
}

// While one form is open, further requests are dropped and not queued, whether they ask for the
// same form or another. After it has closed, the same request works again.
TEST_F(PageRequests, AFormAskedForAgainWhileOpenOpensOnce)
{
    struct Row {
        int role;
        const char* request;
    };
    const Row rows[] = {
        {1, R"({"requesttype":19,"courseUuid":"c-19","teacherName":"王老师"})"},
        {0, R"({"requesttype":22,"courseUuid":"c"})"},
        {0, R"({"requesttype":16})"},
    };
    for (const Row& row : rows) {
        const QString request = QString::fromUtf8(row.request);
        SCOPED_TRACE(row.request);
        test::SetRole(row.role);
        MainWindow window;
        window.InitializeWindow();
        Load(window);
        int runs = 0;
        bool second_handled_while_open = false;
        ScopedModalAnswerer answerer([&](QObject* dialog) {
            ++runs;
            // Only the first run holds its form open. The later one, after the form was closed,
            // returns at once.
            if (runs == 1) {
                // The user has not closed the form yet when the page asks
                // again (and once more for another form).
                static_cast<QWidget*>(dialog)->show();
                // Send has already raised the counter when the form opens, so this is the report
                // of the batch now being handled. It comes after the repeated requests, so seeing
                // it means they were passed on while the form was still open.
                const QString sent = QStringLiteral("sent:%1").arg(batches_);
                second_handled_while_open = WaitUntil([&] { return Saw(sent); }, 30000);
                // The repeats must not have replaced the open form in the runner.
                EXPECT_EQ(FeedbackFormRunner::OpenForm(), dialog);
                static_cast<QWidget*>(dialog)->close();
            }
            return 0;
        });
        // Three requests in one batch: the same one twice and a comment form for another course.
        // Just the first may open a form, so one run is expected.
        const QString twice =
            QStringLiteral("[%1,%1,{\"requesttype\":22,\"courseUuid\":\"other\"}]").arg(request);
        ASSERT_TRUE(Send(window, twice));
        EXPECT_TRUE(second_handled_while_open);
        EXPECT_EQ(runs, 1);
        // Closed, it opens again.
        ASSERT_TRUE(Send(window, QStringLiteral("[%1]").arg(request)));
        EXPECT_EQ(runs, 2);
    }
}

// Invoke runs the form to its end before it returns, so a caller of the bridge can rely on the
// form being finished and gone.
TEST_F(PageRequests, ABridgeCallReturnsOnlyAfterItsFormClosed)
{
    test::SetRole(1);
    MainWindow window;
    window.InitializeWindow();
    Load(window);
    HomePageWebWidget* page = HomePage(window);
    for (const char* request : {R"({"requesttype":19,"courseUuid":"c-19","teacherName":"t"})",
                                R"({"requesttype":22,"courseUuid":"c"})"}) {
        SCOPED_TRACE(request);
        // Becomes true only after Invoke has come back, so finding it still false in the answerer
        // proves that the call is waiting for the form.
        bool returned = false;
        // A QPointer turns null when its object is deleted, which lets the test see whether the
        // form is gone without touching freed memory.
        QPointer<QWidget> form;
        ScopedModalAnswerer answerer([&](QObject* dialog) {
            form = static_cast<QWidget*>(dialog);
            form->show();
            // Still open: the page's call has not come back.
            test::Settle(200);
            EXPECT_FALSE(returned);
            form->close();
            return 0;
        });
        // Called directly and not through the loaded page, so that the moment of its return can be
        // observed here.
        page->Invoke(QString::fromUtf8(request));
        returned = true;
        // The answerer is new for each request, so one form is counted per round.
        EXPECT_EQ(answerer.count(), 1);
        EXPECT_TRUE(form.isNull()) << "the form outlived the call";
    }
}

}  // namespace
}  // namespace velqo
