/*
 * Copies the reply into a local QString and drops it.
 */
#include "faultmailer/upload_file_response.h"

#include <QString>

namespace velqo {

void UploadFileResponse::handle(const std::string& body)
{
    const QString reply = QString::fromStdString(body);
    Q_UNUSED(reply);
}

}  // namespace velqo
