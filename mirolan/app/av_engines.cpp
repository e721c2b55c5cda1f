/*
 * Prepares the call and signalling engines and sends their logs to the user data folder. The
 * version without arguments only registers MakeEngines, which calls the other version with the
 * real manager when the library is ready.
 */
#include "mirolan/app/av_engines.h"

#include "mirolan/classroom/protocol/av_call_engine_callback_qt_impl.h"
#include "mirolan/classroom/protocol/chatcallback.h"

#include "mediacall/av_call_engine.h"
#include "mediacall/avc_engine_manager.h"
#include "mediacall/library/call_engine_library.h"
#include "mediacall/chat_engine.h"

#include "libbedrock/directory_manager.h"

namespace velqo {

QString EngineLogFolder()
{
    return DirectoryManagerImpl().GetUserDataDirPath() + QStringLiteral("/logs/");
}

namespace {

void MakeEngines(AvcEngineManager* manager)
{
    // EngineSetup is a plain function pointer and can carry no data, so the callbacks and folder
    // are fetched here, when the setup runs.
    InitAvEngines(manager, ChatEngineCallbackQtImpl::GetInstance(), AvCallEngineCallbackQtImpl::GetInstance(),
                  EngineLogFolder());
}

}  // namespace

bool InitAvEngines()
{
    CallEngineLibrary::SetEngineSetup(&MakeEngines);
    return true;
}

bool InitAvEngines(AvcEngineManager* manager, ChatEngineCallback* chat_callback,
                   AvCallEngineCallback* call_callback, const QString& log_folder)
{
    // Init comes first because the getters may give null before it; they may also do so
    // afterwards, hence the checks below.
    manager->Init(chat_callback, call_callback, true);
    const std::wstring folder = log_folder.toStdWString();
    if (AvCallEngine* call = manager->GetAvCallEngine())
        call->SetLogPath(folder);
    if (ChatEngine* chat = manager->GetChatEngine())
        chat->SetLogPath(folder);
    return true;
}

}  // namespace velqo
