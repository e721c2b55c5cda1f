// The signalling stand-in's broker connection over TLS: the broker's
// certificate and name are checked, and a failed check is a login failure
// the user is told of as of an unreachable broker, its reason an error.
#include "platform/sigsdk/signal_errors.h"
#include "platform/sigsdk/signal_instance.h"
#include "platform/sigsdk/signal_topics.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/signal_recorder.h"
#include "tests/support/tls_certificates.h"

#include <gtest/gtest.h>

#include <memory>

namespace velqo::test {
namespace {

// The one channel provisioned on the broker. ChannelJoin and MessageChannelSend take it as data
// and length, so both members pass the same bytes.
const std::string kTlsLesson = "tls-lesson";

// Members are destroyed in reverse order of declaration, so sdk goes before events. Swapping them
// would leave the instance holding a callback pointer to a dead recorder while it shuts down.
struct TlsMember {
    SignalRecorder events;
    std::unique_ptr<sigsdk::SignalInstance> sdk;
};

class SignalTlsTest : public ::testing::Test {
protected:
    // Runs once for the suite. The certificate files must exist before UseTls names them, UseTls
    // comes before Start, and accounts are provisioned on the running broker.
    static void SetUpTestSuite()
    {
        certificates_ = new TlsCertificates;
        other_authority_ = new TlsCertificates;
        ASSERT_TRUE(certificates_->Make({"DNS:localhost"})) << certificates_->Error();
        // Made for the same name as the first, so a login checked against this authority's file
        // differs from a good one in the issuer alone, not in the host name.
        ASSERT_TRUE(other_authority_->Make({"DNS:localhost"})) << other_authority_->Error();
        broker_ = new MosquittoBroker;
        broker_->UseTls(certificates_->CertFile(), certificates_->KeyFile());
        ASSERT_TRUE(broker_->Start()) << broker_->Error();
        // The keys follow the pattern LogIn builds, "key-" and the account. An account added here
        // with another key could not log in through that helper.
        ASSERT_TRUE(broker_->Provision(kTlsLesson, {{"2001", "key-2001"}, {"2002", "key-2002"}}))
            << broker_->Error();
    }
    static void TearDownTestSuite()
    {
        // The broker goes before the certificate objects whose files it was given.
        delete broker_;
        delete certificates_;
        delete other_authority_;
        broker_ = nullptr;
    }

    // Starts a login and returns without waiting for its result; the caller waits on the member's
    // events. An empty ca_file selects plain TCP, as the loopback test does.
    static std::unique_ptr<TlsMember> LogIn(const std::string& account, const std::string& host, int port,
                                            const std::string& ca_file)
    {
        // Held on the heap so that the recorder keeps its address when the member is returned;
        // that address is what SetCallback receives.
        auto member = std::make_unique<TlsMember>();
        sigsdk::SignalOptions options;
        options.host = host;
        options.port = port;
        options.tls_ca_file = ca_file;
        options.join_timeout = std::chrono::milliseconds(3000);
        member->sdk = std::make_unique<sigsdk::SignalInstance>("app", options);
        // Set before Login, so an event raised early in the login still reaches the recorder.
        member->sdk->SetCallback(&member->events);
        const std::string key = "key-" + account;
        member->sdk->Login("app", 3, account.data(), account.size(), key.data(), key.size(),
                           sigsdk::topics::UidOfAccount(account), "", 0, std::chrono::seconds(8), 3);
        return member;
    }

    static MosquittoBroker* broker_;
    static TlsCertificates* certificates_;
    static TlsCertificates* other_authority_;
};

MosquittoBroker* SignalTlsTest::broker_ = nullptr;
TlsCertificates* SignalTlsTest::certificates_ = nullptr;
TlsCertificates* SignalTlsTest::other_authority_ = nullptr;

TEST_F(SignalTlsTest, MembersTalkOverTlsToTheCertifiedName)
{
    auto a = LogIn("2001", "localhost", broker_->TlsPort(), certificates_->CaFile());
    auto b = LogIn("2002", "localhost", broker_->TlsPort(), certificates_->CaFile());
    ASSERT_TRUE(a->events.WaitFor("login"));
    ASSERT_TRUE(b->events.WaitFor("login"));
    // Both members are in the channel before anything is sent. Without the wait, the message could
    // go out before b has joined and never reach it.
    for (TlsMember* member : {a.get(), b.get()}) {
        member->sdk->ChannelJoin(kTlsLesson.data(), kTlsLesson.size());
        ASSERT_TRUE(member->events.WaitFor("joined"));
    }
    // Mixes ASCII with multi-byte characters. The send takes text.size(), a count of bytes and not
    // of characters, so a wrong length would show as cut text.
    const std::string text = "over TLS 加密";
    a->sdk->MessageChannelSend(kTlsLesson.data(), kTlsLesson.size(), text.data(), text.size(), "m", 1);
    ASSERT_TRUE(b->events.WaitFor("channel"));
    EXPECT_EQ(b->events.Events("channel")[0].text, text);
}

// Each is refused before any key is sent: never a fall-back to plain text.
// The login fails with the network code (the classroom's reconnect window),
// after an error event that says why.
TEST_F(SignalTlsTest, AnUntrustedBrokerIsALoginFailure)
{
    struct Case {
        const char* what;
        std::string host;
        int port;
        std::string ca_file;
    };
    const Case cases[] = {
        {"another authority", "localhost", broker_->TlsPort(), other_authority_->CaFile()},
        {"a name the certificate does not hold", "127.0.0.1", broker_->TlsPort(), certificates_->CaFile()},
        {"a plain listener", "localhost", broker_->Port(), certificates_->CaFile()},
        {"a missing CA file", "localhost", broker_->TlsPort(), certificates_->CaFile() + ".missing"},
    };
    for (const Case& c : cases) {
        // A fresh member for each case keeps the event counts below from adding up over the loop.
        auto member = LogIn("2001", c.host, c.port, c.ca_file);
        ASSERT_TRUE(member->events.WaitFor("login-failed")) << c.what;
        EXPECT_EQ(member->events.Events("login-failed")[0].code, sigsdk::kSignalLoginNetworkFailure)
            << c.what;
        // The count is asserted before the first error is read, since index 0 would not exist in
        // an empty list.
        ASSERT_EQ(member->events.Count("error"), 1u) << c.what;
        EXPECT_EQ(member->events.Events("error")[0].code, sigsdk::kSignalTlsFailed) << c.what;
        EXPECT_EQ(member->events.Count("login"), 0u) << c.what;
    }
}

TEST_F(SignalTlsTest, PlainTcpStaysForLoopback)
{
    // Uses Port() and not TlsPort(), with no CA file: the broker serves both listeners at once.
    auto member = LogIn("2001", "127.0.0.1", broker_->Port(), "");
    EXPECT_TRUE(member->events.WaitFor("login"));
}

}  // namespace
}  // namespace velqo::test
