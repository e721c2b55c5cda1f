// A stand-in client for the programs that end and start the client: notes
// its process id in "client_starts.log" beside itself, then waits until it
// is ended.
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

int main()
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return 1;
    std::string folder(self, static_cast<size_t>(length));
    folder.erase(folder.rfind('/'));
    {
        std::ofstream log(folder + "/client_starts.log", std::ios::app);
        log << getpid() << '\n';
    }
    for (;;)
        pause();
}
