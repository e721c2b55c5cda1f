/*
 * Defines the response holder's constructor and destructor; a new body is empty.
 */
#include "libcomms/http_response.h"

namespace velqo {

CHttpResponse::CHttpResponse() = default;

CHttpResponse::~CHttpResponse() = default;

}  // namespace velqo
