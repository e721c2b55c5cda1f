#pragma once

#include "tools/devserver/route_table.h"

namespace velqo {

// One file per group of endpoints; each adds the handlers of its keys.
void AddLoginEndpoints(RouteTable& routes);       // login_endpoints.cpp
void AddCourseEndpoints(RouteTable& routes);      // course_endpoints.cpp: lists, finish, delay
void AddClassroomEndpoints(RouteTable& routes);   // classroom_endpoints.cpp: enter, members, leave
void AddCoursewareEndpoints(RouteTable& routes);  // courseware_endpoints.cpp
void AddUploadEndpoints(RouteTable& routes);      // upload_endpoints.cpp: courseware uploads
void AddRecordingEndpoints(RouteTable& routes);   // recording_endpoints.cpp
void AddSupportEndpoints(RouteTable& routes);     // support_endpoints.cpp: help, ratings, reports
void AddPageEndpoints(RouteTable& routes);        // page_endpoints.cpp: the client's web pages

// The page behind "application.login" "resetpwd" (page_endpoints.cpp).
HttpAnswer ResetPasswordPage();

}  // namespace velqo
