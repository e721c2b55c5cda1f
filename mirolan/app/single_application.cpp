/*
 * Ties the Qt application object to the single-instance channel. NotifyRunningInstance must come
 * first: it works out the socket path that StartListening reuses, and its result decides whether
 * this start goes on to listen. Words from later starts come back through the channel's signal and
 * are only logged here.
 */
#include "mirolan/app/single_application.h"

#include "mirolan/app/single_instance_name.h"
#include "mirolan/app/url_scheme.h"

#include "libbedrock/application_config.h"

#include <QFileInfo>

#include <glog/logging.h>

namespace velqo {

SingleApplication::SingleApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    connect(&channel_, &SingleInstanceChannel::WordReceived, this,
            [this](const QString& word) { LogReceivedWord(word); });
}

SingleApplication::~SingleApplication()
{
    CloseLocalServer();
}

void SingleApplication::NotifyRunningInstance()
{
    const QString program = QFileInfo(applicationFilePath()).fileName();
    // The role is part of the name, so clients of different roles don't block each other: a
    // program file "client" with role 1 gives "client1".
    server_name_ = SingleInstanceServerPath(SingleInstanceName(program, GetApplicationRole()));
    if (server_name_.isEmpty()) {
        LOG(WARNING) << "single instance: no private folder for the local socket; the check is skipped";
        return;
    }
    running_ = channel_.Notify(server_name_, SingleInstanceChannel::HandOverText(arguments()));
}

void SingleApplication::StartListening()
{
    // An empty path also makes Listen fail, but NotifyRunningInstance has already logged that
    // case.
    if (!channel_.Listen(server_name_) && !server_name_.isEmpty())
        LOG(WARNING) << "single instance: cannot listen at " << server_name_.toStdString();
}

void SingleApplication::CloseLocalServer()
{
    channel_.Close();
}

void SingleApplication::LogReceivedWord(const QString& word) const
{
    // Another start of this role ended here; its word is not acted on. A
    // launch link carries a password hash, so only its length is logged.
    if (word.startsWith(GetUrlSchemePrefix()))
        LOG(INFO) << "another start of this role handed over a launch link of " << word.size()
                  << " characters";
    else
        LOG(INFO) << "another start of this role handed over \"" << word.toStdString() << "\"";
}

}  // namespace velqo
