// Courseware uploads: a new courseware (a PDF, a picture or any document),
// and the Office original that follows a converted PDF.

#include "tools/devserver/caller_checks.h"
#include "tools/devserver/courseware_views.h"
#include "tools/devserver/document_pages.h"
#include "tools/devserver/endpoint_groups.h"
#include "tools/devserver/upload_names.h"

#include "libbedrock/api/courseware_replies.h"
#include "libcomms/role_type.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace velqo {

namespace {

// The form fields that may carry the document, in the order looked at.
const std::initializer_list<const char*> kDocumentFields = {"originalFile", "file", "pdfFile"};

// Keeps what a courseware upload carried besides the file, and how the file
// began, so that tests can tell a PDF from the Office original it came from.
void RecordUpload(ServerContext& context, const ApiRequest& request, const char* kind,
                  const std::string& account_uuid, const std::string& courseware_uuid,
                  const std::string& kept)
{
    // Reads the kept copy, not the upload, so KeepFile must have succeeded before this is called.
    QFile file(QString::fromStdString(context.FilePath(kept)));
    // If the file cannot be opened, head stays empty and the submission is still recorded.
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
    QJsonObject body;
    for (const char* field : {"originalName", "isOriginalFile", "coursewareUuid"})
        body.insert(field, QString::fromStdString(request.Field(field)));
    // Hex keeps arbitrary bytes readable in JSON: a PDF, which starts with "%PDF", gives
    // "25504446", and a zip-based Office file gives "504b0304".
    body.insert("head", QString::fromLatin1(head.toHex()));
    body.insert("size", static_cast<double>(file.size()));
    context.store.AddSubmission(kind, account_uuid, courseware_uuid,
                                QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), kept,
                                context.clock.NowMs());
}

HttpAnswer UploadReply(const CoursewareRow& courseware)
{
    UploadCoursewareResponse reply;
    reply.data.coursewareUuid = courseware.uuid;
    reply.data.coursewareName = courseware.name;
    return Reply(reply);
}

// The uploaded document of a form from a teacher; on failure refusal holds
// the reply.
const UploadedFile* TeacherDocument(ServerContext& context, const ApiRequest& request,
                                    std::optional<AccountRow>& caller, HttpAnswer& refusal)
{
    // The checks run from caller to role to file, and the first to fail decides the reply. A
    // non-null result means that caller is set as well, so both users dereference it without
    // another check.
    caller = FormCaller(context, request, refusal);
    if (!caller)
        return nullptr;
    if (caller->role != kRoleTeacher) {
        refusal = Forbidden();
        return nullptr;
    }
    const UploadedFile* file = request.File(kDocumentFields);
    if (file == nullptr || file->size == 0) {
        refusal = BadRequest("no document uploaded");
        return nullptr;
    }
    return file;
}

// Serves three upload routes that differ only in kind, the label under which the submission is
// recorded.
HttpAnswer NewCourseware(ServerContext& context, const ApiRequest& request, const char* kind)
{
    std::optional<AccountRow> caller;
    HttpAnswer refusal;
    const UploadedFile* file = TeacherDocument(context, request, caller, refusal);
    if (file == nullptr)
        return refusal;
    CoursewareRow courseware;
    // Chosen first because the folder of the kept file is derived from it.
    courseware.uuid = NewUuid();
    courseware.teacher_uuid = caller->uuid;
    courseware.name = DisplayName(request, *file, "originalName");
    // The row keeps the display name as the user knows it; only the name on disk goes through
    // SafeUploadName.
    courseware.file = CoursewareFolder(courseware.uuid) + "/" + SafeUploadName(courseware.name, "courseware");
    courseware.update_time = static_cast<uint64_t>(context.clock.NowSeconds());
    // The file is kept before the pages are made, because DocumentPages::Make is given the row and
    // not the upload.
    if (!context.KeepFile(file->path, courseware.file))
        return ErrorReply(api_code::kServerError, "保存课件失败");
    const std::vector<PageRow> pages = DocumentPages::Make(context, courseware);
    courseware.page_num = static_cast<uint32_t>(pages.size());
    // A document that yields 12 pages is stored with page_num 12 and status 1. One that yields
    // none gets 0 for both, but is still stored and answered as a success.
    courseware.conver_status = pages.empty() ? 0 : 1;
    context.store.AddCourseware(courseware, pages);
    // Comes last, so that the submission names a courseware already in the store and a file
    // already in place.
    RecordUpload(context, request, kind, caller->uuid, courseware.uuid, courseware.file);
    return UploadReply(courseware);
}

HttpAnswer SourceDocument(ServerContext& context, const ApiRequest& request)
{
    std::optional<AccountRow> caller;
    HttpAnswer refusal;
    const UploadedFile* file = TeacherDocument(context, request, caller, refusal);
    if (file == nullptr)
        return refusal;
    // The original does not create a courseware: the form must name an existing one, and it must
    // belong to the calling teacher.
    auto courseware = context.store.Courseware(request.Field("coursewareUuid"));
    if (!courseware)
        return NotFound("课件");
    if (courseware->teacher_uuid != caller->uuid)
        return Forbidden();
    const std::string name = DisplayName(request, *file, "originalName");
    // The "source" subfolder keeps the original from overwriting the courseware's own file when
    // both have the same name.
    const std::string kept = CoursewareFolder(courseware->uuid) + "/source/" + SafeUploadName(name, "source");
    if (!context.KeepFile(file->path, kept))
        return ErrorReply(api_code::kServerError, "保存课件失败");
    // Only the source path and the time are handed over; the pages made from the first upload are
    // not made again.
    context.store.SetSourceFile(courseware->uuid, kept, static_cast<uint64_t>(context.clock.NowSeconds()));
    RecordUpload(context, request, "courseware_source_last", caller->uuid, courseware->uuid, kept);
    // The reply carries the courseware's stored name, not the name of the original just sent.
    return UploadReply(*courseware);
}

}  // namespace

// The lambdas supply the kind that a route handler has no parameter for. SourceDocument has a
// fixed kind and is registered directly.
void AddUploadEndpoints(RouteTable& routes)
{
    routes.Add(UrlConfigurator::req_upload_courseware_new,
               [](ServerContext& context, const ApiRequest& request) {
                   return NewCourseware(context, request, "courseware_new");
               });
    routes.Add(UrlConfigurator::req_upload_courseware_source,
               [](ServerContext& context, const ApiRequest& request) {
                   return NewCourseware(context, request, "courseware_source");
               });
    routes.Add(UrlConfigurator::req_upload_courseware, [](ServerContext& context, const ApiRequest& request) {
        return NewCourseware(context, request, "courseware_upload");
    });
    routes.Add(UrlConfigurator::req_upload_courseware_source_last, SourceDocument);
}

}  // namespace velqo
