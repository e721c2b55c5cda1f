// A teacher's coursewares: the list, the page images of one, its
// information, and deleting it.

#include "tools/devserver/caller_checks.h"
#include "tools/devserver/courseware_views.h"
#include "tools/devserver/endpoint_groups.h"

#include "libbedrock/api/courseware_replies.h"

#include <QDir>

namespace velqo {

namespace {

// Lists only coursewares owned by the caller, in the store's order, latest update first. The owner
// comes from the session found by ReadCall and not from the body, so a caller can't ask for
// another teacher's list.
HttpAnswer CoursewareList(ServerContext& context, const ApiRequest& request)
{
    CoursewareListRequest body;
    HttpAnswer refusal;
    const auto caller = ReadCall(context, request, body, refusal);
    if (!caller)
        return refusal;
    WireReply<std::vector<CoursewareWire>> reply;
    for (const CoursewareRow& row : context.store.CoursewaresOf(caller->uuid))
        reply.data.push_back(CoursewareOf(context, row));
    return Reply(reply);
}

// Any logged-in member of a lesson may fetch a courseware's pages.
HttpAnswer CoursewareImages(ServerContext& context, const ApiRequest& request)
{
    CoursewareImgListRequest body;
    HttpAnswer refusal;
    // The caller is only tested here and not kept, because the pages don't depend on who asks.
    if (!ReadCall(context, request, body, refusal))
        return refusal;
    // Pages returns an empty list for an unknown id, so without this check a wrong id would look
    // like a courseware that has no pages.
    if (!context.store.Courseware(body.coursewareUuid))
        return NotFound("课件");
    WireReply<std::vector<CoursewareImageWire>> reply;
    for (const PageRow& row : context.store.Pages(body.coursewareUuid))
        reply.data.push_back(PageOf(context, row));
    return Reply(reply);
}

// Takes its parameter from the query and not from a body, so it checks the caller with QueryCaller
// where its neighbours use ReadCall.
HttpAnswer CoursewareInfo(ServerContext& context, const ApiRequest& request)
{
    HttpAnswer refusal;
    if (!QueryCaller(context, request, refusal))
        return refusal;
    const auto row = context.store.Courseware(request.Query("coursewareUuid"));
    if (!row)
        return NotFound("课件");
    // Goes through the same conversion as the list, so both replies show the same file address;
    // the fields this reply has are then copied over.
    const Courseware courseware = CoursewareOf(context, *row).item;
    CoursewareInfoResponse reply;
    reply.data.coursewareUuid = courseware.coursewareUuid;
    reply.data.teacherUuid = courseware.teacherUuid;
    reply.data.coursewareUrl = courseware.coursewareUrl;
    reply.data.coursewareName = courseware.coursewareName;
    reply.data.pageNum = static_cast<int32_t>(courseware.pageNum);
    reply.data.converStatus = static_cast<int32_t>(courseware.converStatus);
    reply.data.updateTime = static_cast<int32_t>(courseware.updateTime);
    return Reply(reply);
}

// The checks run in order: session, existence, ownership. Only the owning teacher gets past them,
// and nothing has been changed when one of them refuses.
HttpAnswer DeleteCourseware(ServerContext& context, const ApiRequest& request)
{
    DeleteCoursewareRequest body;
    HttpAnswer refusal;
    const auto caller = ReadCall(context, request, body, refusal);
    if (!caller)
        return refusal;
    const auto row = context.store.Courseware(body.coursewareId);
    if (!row)
        return NotFound("课件");
    if (row->teacher_uuid != caller->uuid)
        return Forbidden();
    // The rows go before the files, so no stored courseware is left pointing into a folder that is
    // already gone. The row is a copy held here, so its uuid stays usable for the folder and the
    // reply. The folder path is built from that stored uuid and not from the text in the request.
    context.store.DeleteCourseware(row->uuid);
    QDir(QString::fromStdString(context.FilePath(CoursewareFolder(row->uuid)))).removeRecursively();
    DeleteCoursewareResponse reply;
    reply.data.coursewareId = row->uuid;
    return Reply(reply);
}

}  // namespace

// Each key must match the key of an endpoint table entry, because the server finds the path in
// that table first and only then looks up the handler by key.
void AddCoursewareEndpoints(RouteTable& routes)
{
    routes.Add(UrlConfigurator::req_courseware_list, CoursewareList);
    routes.Add(UrlConfigurator::req_courseware_img_list, CoursewareImages);
    routes.Add(UrlConfigurator::req_courseware_info, CoursewareInfo);
    routes.Add(UrlConfigurator::req_delete_courseware, DeleteCourseware);
}

}  // namespace velqo
