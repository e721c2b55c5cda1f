#pragma once

// What the lab tests' callers do with plain sockets, on the calling thread
// (so in the network namespace it entered), and a devserver on the lab's
// public address.

#include "tests/support/dev_server_process.h"
#include "tests/support/network_lab_test.h"

#include <string>
#include <vector>

namespace velqo::test {

inline constexpr char kServer[] = "192.0.2.1";  // NetworkLab::kPublicAddress

// A TCP connection to address:port, from source when given; -1 when it
// fails.
int Connect(const char* address, int port, const char* source = nullptr);
// The server has closed its end (whatever it sent before is dropped).
bool ClosedByServer(int fd);
int OpenOnes(const std::vector<int>& fds);
void CloseAll(std::vector<int>& fds);
// What one read brings within timeout_ms.
std::string ReadSome(int fd, int timeout_ms);
bool SendText(int fd, const std::string& text);
// A login request that stops inside its body, or inside its head.
bool SendUnfinishedLogin(int fd, bool in_body);
// A whole HTTP exchange on a connection from source (any when null): the
// reply's body, empty when none came within timeout_ms.
std::string RawPost(int port, const std::string& path, const std::string& body, const char* source = nullptr,
                    int timeout_ms = 5000);

class LabTest : public NetworkLabTest {
protected:
    // devserver on the public address.
    void StartServer(const QStringList& extra = {});

    DevServerProcess server_;
};

}  // namespace velqo::test
