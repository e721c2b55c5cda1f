/*
 * Builds a page image transfer, hands it over on Run and turns its reply into the final outcome.
 * The constructor decides whether the copy in place will do and wires transfer, digest check and
 * PageImageCommit together; the commit then renames or discards the temporary file and passes the
 * rewritten reply on. Run gives the transfer away, so each PageImageFetch is run once. A refused
 * name leaves no transfer, and Run answers with a refusal instead.
 */
#include "mirolan/backend/page_image_fetch.h"

#include "mirolan/backend/courseware_folder.h"
#include "mirolan/backend/verify_file_md5.h"

#include "libbedrock/api/courseware_replies.h"
#include "libcomms/courseware_img_connect_ex.h"
#include "libcomms/http_conn_callback.h"
#include "libcomms/struct_json_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QUuid>

#include <cstdio>
#include <utility>

namespace velqo {

namespace {

// Replaces target by source in one step.
bool ReplaceFile(const QString& source, const QString& target)
{
    // POSIX rename replaces an existing target atomically, but only within one file system, which
    // is why TemporaryPlace stays in the target's folder.
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

QString TemporaryPlace(const QString& path)
{
    const QFileInfo place(path);
    // "p1.png" becomes ".p1.png." plus 32 hex digits and ".part". The single arg call fills all
    // three places in one pass, so a "%2" inside a folder name is not replaced.
    return QStringLiteral("%1/.%2.%3.part")
        .arg(place.absolutePath(), place.fileName(), QUuid::createUuid().toString(QUuid::Id128));
}

CoursewareImgResponse ReadOutcome(const std::string& body)
{
    CoursewareImgResponseEx parser;
    if (parser.Deserialize(body.c_str()))
        return parser.GetParseObject();
    CoursewareImgResponse unreadable;
    unreadable.hasError = true;
    unreadable.message = "request error";
    return unreadable;
}

}  // namespace

// Sits between a transfer and the caller's handler: moves a checked
// download into its place and reports the place, whatever the transfer
// wrote to. A child of its transfer, so it goes when the transfer goes.
class PageImageCommit : public QObject, public HttpConnCallback {
public:
    PageImageCommit(QString path, QString temporary, HttpConnCallback* target, QObject* parent)
        : QObject(parent), path_(std::move(path)), temporary_(std::move(temporary)), target_(target)
    {
    }

    void handle(const std::string& body) override
    {
        CoursewareImgResponse outcome = ReadOutcome(body);
        // An empty temporary_ means the checked copy was already in place, so there is nothing to
        // move or delete.
        if (!temporary_.isEmpty()) {
            if (!outcome.hasError && !ReplaceFile(temporary_, path_)) {
                outcome.hasError = true;
                outcome.message = "save failed";
            }
            // After a successful rename this finds nothing; otherwise it clears away the failed
            // download.
            QFile::remove(temporary_);
        }
        outcome.data.coursewarePath = path_.toStdString();
        // Kept in a member because a blocking Run reads it through Text after Connect returns.
        text_ = StructJsonWriter().Serialize(outcome);
        if (target_)
            target_->handle(text_);
    }

    const std::string& Text() const { return text_; }

private:
    QString path_;
    QString temporary_;
    HttpConnCallback* target_;
    std::string text_;
};

PageImageFetch::PageImageFetch(const std::string& image_url, const std::string& courseware_uuid,
                               const std::string& md5, const std::string& image_name,
                               HttpConnCallback* handler)
    : url_(image_url), courseware_uuid_(courseware_uuid), handler_(handler)
{
    path_ = PageImagePath(courseware_uuid, image_name);
    if (path_.isEmpty())
        return;
    const VerifyFileMd5 verify(md5);
    // A checked copy in place finishes at once; anything else is fetched
    // beside it.
    const bool in_place = QFileInfo(path_).isFile() && verify(path_);
    const QString target = in_place ? path_ : TemporaryPlace(path_);
    CoursewareImgRequest request;
    request.set_coursewareImgUrl_(image_url);
    request.set_coursewareImgPath_(target.toStdString());
    request.set_md5_(md5);
    request.set_courware_id_(courseware_uuid);
    transfer_ = new CoursewareImgConnectEx(request);
    transfer_->SetVerify(verify);
    commit_ = new PageImageCommit(path_, in_place ? QString() : target, handler, transfer_);
    transfer_->SetResponseHandler(commit_);
}

PageImageFetch::~PageImageFetch()
{
    // Null after Run, which makes this a no-op; before Run, the commit goes with the transfer as
    // its child.
    delete transfer_;
}

std::string PageImageFetch::Run(bool async)
{
    if (transfer_ == nullptr) {
        const std::string refusal = Refusal();
        if (handler_)
            handler_->handle(refusal);
        return refusal;
    }
    // The members are cleared before Connect because the transfer deletes itself once finished;
    // keeping them would let the destructor delete it again. Below, only the locals are used.
    CoursewareImgConnectEx* transfer = transfer_;
    PageImageCommit* commit = commit_;
    transfer_ = nullptr;
    commit_ = nullptr;
    transfer->Connect(async);
    // After a blocking run the transfer lives until the thread's event
    // loop next runs.
    return async ? std::string() : commit->Text();
}

std::string PageImageFetch::Refusal() const
{
    CoursewareImgResponse refusal;
    refusal.hasError = true;
    refusal.message = "invalid courseware or image name";
    refusal.data.coursewareUrl = url_;
    refusal.data.courseware_id = courseware_uuid_;
    return StructJsonWriter().Serialize(refusal);
}

void ReleaseFinishedTransfers()
{
    // A null receiver covers all objects of the calling thread that wait for deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace velqo
