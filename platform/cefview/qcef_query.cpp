/*
 * Keeps the answer in mutable fields, so code holding a const query can still set it.
 */
#include "platform/cefview/qcef_query.h"

namespace velqo {

QCefQuery::QCefQuery(const QString& request, int64_t id) : request_(request), id_(id) {}

void QCefQuery::setResponseResult(bool success, const QString& response, int error) const
{
    success_ = success;
    response_ = response;
    error_ = error;
}

}  // namespace velqo
