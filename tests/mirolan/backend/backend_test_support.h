#pragma once

// The binary's devserver, its seeded accounts, and a recorder of the
// facade's signals on the test thread (queued from request threads, direct
// from blocking calls on the test thread).

#include "mirolan/backend/backend_server.h"

#include "tools/devserver/seed_data.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/wait_until.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velqo::test {

DevServerProcess& Server();
const SeedAccount& Seeded(int role);

// The values of one facade signal, received on the test thread.
template <typename T>
class Received {
public:
    template <typename Signal>
    explicit Received(Signal signal) : context_(std::make_unique<QObject>())
    {
        QObject::connect(BackendServer::GetInstance(), signal, context_.get(),
                         [this](T value) { values_.push_back(value); });
    }

    int Count() const { return static_cast<int>(values_.size()); }
    bool WaitFor(int count, int timeout_ms = 10000) const
    {
        return WaitUntil([&] { return Count() >= count; }, timeout_ms);
    }
    const T& Last() const { return values_.back(); }
    const std::vector<T>& All() const { return values_; }

private:
    std::unique_ptr<QObject> context_;
    std::vector<T> values_;
};

// Sets the session's role and logs its seeded account in (blocking): phone
// login for teachers and students, staff login otherwise. For a teacher it
// also waits for the courseware list that the login asks for.
LoginResponse LogInAs(int role);

// Request lines of the binary's server for a path.
int RequestsTo(const QString& path);
// Waits until devserver has logged at least `count` requests to the path and
// says whether it did. It logs a request once its reply is out, so a client
// may already hold the reply while the line is still to come.
bool RequestsReach(const QString& path, int count);

// What devserver kept of a kind of submission ("student_comment", ...).
std::vector<std::string> Submissions(const std::string& kind);

// Waits until no request runs on a worker thread any more and the signals
// they sent have been delivered here.
void Settle();

// Leaves no request of a test running into the next one.
class BackendTest : public ::testing::Test {
protected:
    // The session's heartbeat of a test stops with it: a channel still
    // connecting would send its first beat into the next test's count.
    void TearDown() override;
};

// A reply envelope as the backend writes it.
std::string Envelope(bool has_error, int code, const std::string& message, const std::string& data = "null");

// The debug output lines while it lives (one at a time).
class DebugLines {
public:
    DebugLines();
    ~DebugLines();
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    bool Saw(const QString& text) const;

private:
    QtMessageHandler previous_ = nullptr;
};

}  // namespace velqo::test
