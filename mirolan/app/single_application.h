#pragma once

#include "mirolan/app/single_instance_channel.h"

#include <QApplication>
#include <QString>

namespace velqo {

// The client's Qt application object, which also keeps one client per role
// running for a user: a start first offers its command-line word to a client
// of its role listening on the local socket and, when one took it, gives up;
// otherwise it becomes the listening client. Never deleted.
class SingleApplication : public QApplication {
    Q_OBJECT
public:
    // argc must outlive the object (QApplication keeps the reference).
    SingleApplication(int& argc, char** argv);
    ~SingleApplication() override;

    // Names the socket after the program file and the configured role and
    // hands a running client this start's word; marks this one as running
    // when a client was reached.
    void NotifyRunningInstance();
    bool IsRunning() const { return running_; }
    void StartListening();
    void CloseLocalServer();

    // The socket path ("" when no private folder was found).
    QString ServerName() const { return server_name_; }
    SingleInstanceChannel& Channel() { return channel_; }

private:
    void LogReceivedWord(const QString& word) const;

    SingleInstanceChannel channel_;
    QString server_name_;
    bool running_ = false;
};

}  // namespace velqo
