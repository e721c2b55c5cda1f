/*
 * Gives the callback interface its virtual destructor, needed for deletion through a base pointer.
 */
#include "libcomms/http_conn_callback.h"

namespace velqo {

HttpConnCallback::~HttpConnCallback() = default;

}  // namespace velqo
