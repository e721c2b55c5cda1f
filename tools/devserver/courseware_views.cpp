/*
 * Turns stored courseware and page rows into the client's records, replacing the stored relative
 * file path with an address built by the server context. It also names the folder that belongs to
 * one courseware.
 */
#include "tools/devserver/courseware_views.h"

namespace velqo {

CoursewareWire CoursewareOf(const ServerContext& context, const CoursewareRow& row)
{
    CoursewareWire wire;
    wire.item.coursewareUuid = row.uuid;
    wire.item.teacherUuid = row.teacher_uuid;
    wire.item.coursewareUrl = context.FileUrl(row.file);
    wire.item.coursewareName = row.name;
    wire.item.updateTime = row.update_time;
    wire.item.pageNum = row.page_num;
    wire.item.converStatus = row.conver_status;
    return wire;
}

CoursewareImageWire PageOf(const ServerContext& context, const PageRow& row)
{
    CoursewareImageWire wire;
    wire.item = CoursewareImage(row.image_uuid, row.courseware_uuid, context.FileUrl(row.file), row.width,
                                row.height, row.md5, row.image_name);
    return wire;
}

// For the uuid "abc" this gives "coursewares/abc", without a trailing slash. Deleting a courseware
// removes this whole folder, so nothing shared between coursewares may be put in it.
std::string CoursewareFolder(const std::string& courseware_uuid)
{
    return "coursewares/" + courseware_uuid;
}

}  // namespace velqo
