#pragma once

#include "tools/devserver/server_context.h"
#include "tools/devserver/wire_records.h"

namespace velqo {

// The client's records of a stored courseware and its pages, with
// addresses on this server.
CoursewareWire CoursewareOf(const ServerContext& context, const CoursewareRow& row);
CoursewareImageWire PageOf(const ServerContext& context, const PageRow& row);

// The folder of a courseware's files, below the files folder.
std::string CoursewareFolder(const std::string& courseware_uuid);

}  // namespace velqo
