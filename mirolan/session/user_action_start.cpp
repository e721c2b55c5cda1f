#include "mirolan/session/user_action_start.h"

#include "mirolan/session/user_manager.h"

#include "libuiparts/directory_locator.h"

#include "libbedrock/program_names.h"
#include "libbedrock/user_action_da.h"
#include "libbedrock/version_info.h"

namespace velqo {

namespace {

constexpr int kLoginPageAction = 2;
constexpr int kLoginPageId = 10000;

}  // namespace

void StartUserActionLog()
{
    UserInfo user;
    UserManager::GetInstance()->GetUserInfo(user);
    const QString program = UiDirectoryManager()->GetApplicationDirPath() + QLatin1Char('/') +
                            QLatin1String(program_names::kClient);
    const std::string version =
        QString::fromStdWString(GetProductVersionInfo(program.toStdWString())).toStdString();
    UserActionDA::GetDAInstance(std::to_string(user.agoraUid_), version)
        .CreateDAPacket(UserActionDA::PageAction(kLoginPageAction), UserActionDA::PageID(kLoginPageId),
                        QString(), false);
}

}  // namespace velqo
