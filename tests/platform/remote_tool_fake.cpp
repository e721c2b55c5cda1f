// A stand-in remote-control program. Tests copy it to "<program folder>/tool/tool".
// It notes its process id and arguments in "starts.log" beside itself, reads "behaviour"
// beside itself ("delay_ms=N", "ClientID=...", "Password=...", "exit=1"),
// waits the delay, writes "account" beside itself the way the program does
// (atomically, "PID" first) and then waits until it is ended (or exits).
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

std::string OwnFolder()
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return std::string();
    std::string folder(self, static_cast<size_t>(length));
    return folder.substr(0, folder.rfind('/'));
}

std::map<std::string, std::string> ReadBehaviour(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

}  // namespace

int main(int argc, char** argv)
{
    // A copy a failed test left behind goes by itself.
    alarm(120);
    const std::string folder = OwnFolder();
    if (folder.empty())
        return 1;
    {
        std::ofstream log(folder + "/starts.log", std::ios::app);
        log << getpid();
        for (int i = 1; i < argc; ++i)
            log << ' ' << argv[i];
        log << '\n';
    }
    std::map<std::string, std::string> behaviour = ReadBehaviour(folder + "/behaviour");
    const int delay_ms = behaviour.count("delay_ms") ? std::stoi(behaviour["delay_ms"]) : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    const std::string temporary = folder + "/account." + std::to_string(getpid());
    {
        std::ofstream account(temporary, std::ios::trunc);
        account << "PID=" << getpid() << '\n';
        if (behaviour.count("ClientID"))
            account << "ClientID=" << behaviour["ClientID"] << '\n';
        if (behaviour.count("Password"))
            account << "Password=" << behaviour["Password"] << '\n';
    }
    std::rename(temporary.c_str(), (folder + "/account").c_str());
    if (behaviour["exit"] == "1")
        return 0;
    for (;;)
        pause();
}
