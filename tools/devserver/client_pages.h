#pragma once

#include "tools/devserver/api_reply.h"

namespace velqo {

// The client's web pages as devserver plays them: small pages of ours that
// use the client's page bridge the way the home page and the lesson's
// courseware page are meant to (client_pages.cpp).
HttpAnswer ClientHomePage();
HttpAnswer ClientCoursewarePage();

}  // namespace velqo
