/*
 * Turns what a page does into plain text and values that tests can compare, and answers modal
 * dialogs in place of a user. Signals of a home page become lines in a list that lives as long as
 * the page. Dialogs are answered through the one ModalHook, which is set for the lifetime of an
 * UploadAnswers object, so that object must exist before an upload is started and until its last
 * box has closed.
 */
#include "tests/mirolan/window/home_page_support.h"

#include "libbedrock/directory_manager.h"
#include "libbedrock/modal_hook.h"

#include "tests/libuiparts/message_answers.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QUrl>

namespace velqo::test {

namespace {

// QString::arg() would write a bool as a number.
QString Bool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

// Text that is not a JSON object gives an empty object and no error, so a test sees missing
// values.
QJsonObject PageCall::Json() const
{
    return QJsonDocument::fromJson(args.toUtf8()).object();
}

QString QuietPageAddress()
{
    return QUrl::fromLocalFile(DirectoryManagerImpl().GetApplicationDirPath() +
                               QStringLiteral("/html/disconnected/disconnected.html"))
        .toString();
}

// The list belongs to the page and is deleted with it: callers must neither delete it nor read it
// after the page is gone.
QStringList* RecordSignals(HomePageWebWidget* page)
{
    auto* lines = new QStringList();
    QObject::connect(page, &QObject::destroyed, [lines] { delete lines; });
    using H = HomePageWebWidget;
    // Holds a copy of the pointer, and each slot holds a copy of this lambda, so both stay valid
    // after the function returns.
    auto note = [lines](const QString& line) { lines->append(line); };
    QObject::connect(page, &H::Signout,
                     [note](bool box) { note(QStringLiteral("Signout(%1)").arg(Bool(box))); });
    QObject::connect(page, &H::sigUploadRecordFile,
                     [note] { note(QStringLiteral("sigUploadRecordFile()")); });
    QObject::connect(page, &H::reSignIn,
                     [note](uint value) { note(QStringLiteral("reSignIn(%1)").arg(value)); });
    QObject::connect(page, &H::sigMainWindowRefresh,
                     [note] { note(QStringLiteral("sigMainWindowRefresh()")); });
    QObject::connect(page, &H::DeviceSetting, [note] { note(QStringLiteral("DeviceSetting()")); });
    QObject::connect(page, &H::SigShowMainWindow, [note] { note(QStringLiteral("SigShowMainWindow()")); });
    QObject::connect(page, &H::SigShowDownloadList,
                     [note](bool show) { note(QStringLiteral("SigShowDownloadList(%1)").arg(Bool(show))); });
    QObject::connect(page, &H::SigEnterClassroom,
                     [note](const QString& id) { note(QStringLiteral("SigEnterClassroom(%1)").arg(id)); });
    // Both texts are filled in by one arg() call. Chained calls would take the "%2" of an encoded
    // address such as "a%2Fb" for the second marker.
    QObject::connect(page, &H::SigStartNewDownloadTask, [note](const QString& url, const QString& name) {
        note(QStringLiteral("SigStartNewDownloadTask(%1, %2)").arg(url, name));
    });
    QObject::connect(page, &H::SigReqDownloadInfo, [note] { note(QStringLiteral("SigReqDownloadInfo()")); });
    QObject::connect(page, &H::SigAbout, [note] { note(QStringLiteral("SigAbout()")); });
    QObject::connect(page, &H::SigFeedback, [note] { note(QStringLiteral("SigFeedback()")); });
    QObject::connect(page, &H::SigProfilePhotoUrl,
                     [note](const QString& url) { note(QStringLiteral("SigProfilePhotoUrl(%1)").arg(url)); });
    QObject::connect(page, &H::SigPreloadCourseware,
                     [note](const QString& id) { note(QStringLiteral("SigPreloadCourseware(%1)").arg(id)); });
    return lines;
}

UploadAnswers::UploadAnswers(QString file, QMessageBox::StandardButton box_answer)
{
    ModalHook::SetAnswerer([this, file, box_answer](QObject* dialog) {
        if (auto* chooser = qobject_cast<QFileDialog*>(dialog)) {
            // Counted before the answer is chosen, so cancelled dialogs count too.
            ++dialogs_;
            if (file.isEmpty())
                return int(QDialog::Rejected);
            chooser->selectFile(file);
            return int(QDialog::Accepted);
        }
        // Other dialogs get 0, the value of QDialog::Rejected, and leave no trace.
        auto* box = qobject_cast<MessageWidget*>(dialog);
        if (!box)
            return 0;
        box_texts_.append(box->GetTextWidget()->text());
        // A box that lacks the wanted button, such as one without Yes when Yes is the answer, is
        // closed from its title bar instead.
        if (BoxButton(box, box_answer))
            return Click(box, box_answer);
        return CloseFromTitleBar(box);
    });
}

UploadAnswers::~UploadAnswers()
{
    // Clears the hook and does not bring back an earlier answerer, so two of these objects must
    // not overlap.
    ModalHook::SetAnswerer(nullptr);
}

QString FileOfSize(const QString& name, qint64 size)
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    // Sets the length without writing any data, which keeps even large sizes quick. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(file.resize(size));
    return path;
}

}  // namespace velqo::test
