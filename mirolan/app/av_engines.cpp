#include "mirolan/app/av_engines.h"

#include "mediacall/av_call_engine.h"
#include "mediacall/avc_engine_manager.h"
#include "mediacall/chat_engine.h"

#include <QStandardPaths>

#include <glog/logging.h>

namespace velqo {

namespace {

// The classroom's adapters that turn engine events into Qt signals
// (ChatEngineCallbackQtImpl, AvCallEngineCallbackQtImpl) plug in here once
// they are part of the build.
ChatEngineCallback* ClassroomChatCallback()
{
    return nullptr;
}

AvCallEngineCallback* ClassroomCallCallback()
{
    return nullptr;
}

}  // namespace

QString EngineLogFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/logs/");
}

bool InitAvEngines()
{
    ChatEngineCallback* chat_callback = ClassroomChatCallback();
    AvCallEngineCallback* call_callback = ClassroomCallCallback();
    if (!chat_callback || !call_callback) {
        LOG(INFO) << "start-up: the classroom's engine callbacks are not part of this build yet; no engines";
        return true;
    }
    return InitAvEngines(GetAvcEngineManagerInstance(), chat_callback, call_callback, EngineLogFolder());
}

bool InitAvEngines(AvcEngineManager* manager, ChatEngineCallback* chat_callback,
                   AvCallEngineCallback* call_callback, const QString& log_folder)
{
    manager->Init(chat_callback, call_callback, true);
    const std::wstring folder = log_folder.toStdWString();
    if (AvCallEngine* call = manager->GetAvCallEngine())
        call->SetLogPath(folder);
    if (ChatEngine* chat = manager->GetChatEngine())
        chat->SetLogPath(folder);
    return true;
}

}  // namespace velqo
