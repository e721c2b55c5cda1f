// Stands in for the report sender: writes its arguments, NUL-terminated one
// after the other, to "argv.<pid>" beside itself, and how it was started to
// "info.<pid>" (session leader or not, working folder), then ends.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <climits>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return 1;
    std::string folder(self, static_cast<size_t>(length));
    folder.erase(folder.rfind('/'));
    const std::string pid = std::to_string(getpid());
    {
        std::ofstream info(folder + "/info." + pid + ".part");
        char cwd[PATH_MAX] = {};
        info << "session_leader=" << (getsid(0) == getpid() ? 1 : 0) << '\n';
        info << "cwd=" << (getcwd(cwd, sizeof(cwd)) ? cwd : "") << '\n';
        sigset_t blocked;
        sigprocmask(SIG_SETMASK, nullptr, &blocked);
        info << "segv_blocked=" << sigismember(&blocked, SIGSEGV) << '\n';
    }
    {
        std::ofstream out(folder + "/argv." + pid + ".part", std::ios::binary);
        for (int i = 0; i < argc; ++i)
            out.write(argv[i], static_cast<std::streamsize>(std::string(argv[i]).size() + 1));
    }
    // Whole files only: the test may look while this runs.
    rename((folder + "/info." + pid + ".part").c_str(), (folder + "/info." + pid).c_str());
    rename((folder + "/argv." + pid + ".part").c_str(), (folder + "/argv." + pid).c_str());
    return 0;
}
