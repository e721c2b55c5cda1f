/*
 * Sets the teacher role, then sends the login and catches its reply signal in a local flag.
 */
#include "bench/mirolan/upload_queue_login.h"

#include "mirolan/backend/backend_server.h"
#include "mirolan/session/user_manager.h"

#include "libcomms/role_type.h"

#include <QObject>

namespace bench {

bool LogInTeacher(const std::string& account, const std::string& password)
{
    velqo::UserManager::GetInstance()->SetRole(velqo::kRoleTeacher);
    bool ok = false;
    // Declared after ok, so it goes first and ends the connection that captures ok.
    QObject context;
    // Direct delivery needs no event loop: ok is set before the blocking ReqLogin returns, and
    // stays false without a reply.
    QObject::connect(
        velqo::BackendServer::GetInstance(), &velqo::BackendServer::SigReqLoginRet, &context,
        [&](velqo::LoginResponse reply) { ok = !reply.hasError; }, Qt::DirectConnection);
    velqo::BackendServer::GetInstance()->ReqLogin(account, password, false);
    return ok;
}

}  // namespace bench
