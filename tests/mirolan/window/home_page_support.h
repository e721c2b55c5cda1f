#pragma once

// What the home page and courseware page tests share: page views that note
// the page functions they call instead of reaching the page, and the
// answers of the file dialog and the message boxes of an upload.

#include "mirolan/window/course_web_widget.h"
#include "mirolan/window/home_page_web_widget.h"

#include "tests/support/wait_until.h"

#include <QJsonObject>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace velqo::test {

// One page function call: its name and its argument text.
struct PageCall {
    QString function;
    QString args;
    QJsonObject Json() const;
};

// A local page of the program folder that does nothing by itself.
QString QuietPageAddress();

// Every signal of the home page as a line "Name(arg, ...)".
QStringList* RecordSignals(HomePageWebWidget* page);

template <typename Base>
class Recording : public Base {
public:
    // Waits until the view names its page: requests are judged by it.
    explicit Recording(const QString& url = QuietPageAddress()) : Base(nullptr, url)
    {
        EXPECT_TRUE(WaitUntil([this] { return !this->url().isEmpty(); }, 30000));
    }

    bool callJavaScript(const QString& name, const std::wstring& text) override
    {
        calls.push_back({name, QString::fromStdWString(text)});
        return true;
    }
    void load(const QString& url) override { loads.append(url); }
    void StartCoursewareUpload(const QString& path) override { uploads.append(path); }

    std::vector<PageCall> calls;
    QStringList loads;
    QStringList uploads;
};

using RecordingHomePage = Recording<HomePageWebWidget>;
using RecordingCoursePage = Recording<CourseWebWidget>;

// Answers the courseware file dialog with a file (cancels it when empty)
// and every message box with a button, keeping the boxes' texts.
class UploadAnswers {
public:
    UploadAnswers(QString file, QMessageBox::StandardButton box_answer);
    ~UploadAnswers();
    const QStringList& BoxTexts() const { return box_texts_; }
    int Dialogs() const { return dialogs_; }

private:
    QStringList box_texts_;
    int dialogs_ = 0;
};

// A sparse file of exactly this size in the test's temporary folder.
QString FileOfSize(const QString& name, qint64 size);

}  // namespace velqo::test
