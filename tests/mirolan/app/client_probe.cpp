// The client with its login step replaced by a wait: everything before the
// login (guard, configuration, crash handler, clean-up, updater, logging) is
// the client's own. Commands arrive as lines on standard input: "restart"
// (the client's restart, after which this process stays until the new one
// listens), "crash" (a segmentation fault), "quit".
#include "mirolan/app/mirolan_application_ex.h"
#include "mirolan/app/single_application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ProbeApplication : public velqo::MirolanApplicationEx {
public:
    using MirolanApplicationEx::MirolanApplicationEx;

protected:
    int RunLoginDialog() override
    {
        std::fprintf(stderr, "probe %d running at %s\n", static_cast<int>(::getpid()),
                     GetSingleApplication()->ServerName().toLocal8Bit().constData());
        std::fflush(stderr);
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&input, this] {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof(buffer));
            if (got <= 0) {
                input.setEnabled(false);
                return;
            }
            pending_.append(buffer, static_cast<size_t>(got));
            for (size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
                const std::string command = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                Handle(command);
            }
        });
        return QCoreApplication::exec();
    }

private:
    void Handle(const std::string& command)
    {
        if (command == "restart")
            RestartAndLinger();
        else if (command == "crash")
            std::raise(SIGSEGV);
        else if (command == "quit")
            QCoreApplication::exit(0);
    }

    // Restarts, then stays until the new process listens (at most 10 s), so
    // the new one starts while this one still runs.
    void RestartAndLinger()
    {
        const QByteArray path = QFile::encodeName(GetSingleApplication()->ServerName());
        struct stat before {};
        ::stat(path.constData(), &before);
        velqo::RestartApplication();
        QElapsedTimer waited;
        waited.start();
        struct stat now {};
        while (waited.elapsed() < 10000 &&
               (::stat(path.constData(), &now) != 0 || now.st_ino == before.st_ino))
            ::usleep(10000);
    }

    std::string pending_;
};

}  // namespace

int main(int argc, char** argv)
{
    auto* app = new ProbeApplication(argc, argv);
    const int exit_code = velqo::RunApplication(*app);
    delete app;
    return exit_code;
}
