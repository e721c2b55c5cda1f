#include "mirolan/session/role_window_icon.h"

#include "libbedrock/directory_manager.h"
#include "libuiparts/directory_locator.h"
#include "mirolan/session/user_manager.h"

namespace velqo {

QIcon GetRoleWindowIcon()
{
    return GetRoleWindowIcon(UserManager::GetInstance()->GetRole());
}

QIcon GetRoleWindowIcon(int role)
{
    const QString skins = UiDirectoryManager()->GetSkinsDirPath();
    if (role == 0)
        return QIcon(skins + QStringLiteral("/default/LoginForm/logo.png"));
    if (role == 1)
        return QIcon(skins + QStringLiteral("/default/LoginForm/stu/logo.ico"));
    return QIcon();
}

}  // namespace velqo
