#pragma once

namespace velqo::sigsdk {

// Error codes of the signalling events. 0 is success; 102 and 201 are the
// service's network codes the classroom answers with its reconnect window;
// other codes from 1 to 255 are the broker's own MQTT reason codes passed on
// as they are (135 "not authorized" for a refused key, a publish under
// another account's topic or a channel the account is no member of); the
// stand-in's own codes start at 1000.
enum SignalError : int {
    kSignalOk = 0,
    kSignalLogoutNetworkLost = 102,    // the connection stayed lost past the grace
    kSignalLoginNetworkFailure = 201,  // no broker answered within the login time
    kSignalNotConnected = 1001,        // sent without a session to carry it
    kSignalMessageTooLong = 1002,      // over the message size cap, never sent
    kSignalAlreadyLoggedIn = 1004,     // a login while one is running or done
    kSignalNotLoggedIn = 1005,         // a request that needs a login
    kSignalInvalidArgument = 1006,     // an empty channel or account
    kSignalAlreadyJoined = 1007,       // the channel is joined or being joined
    kSignalNotJoined = 1008,           // leaving a channel that was not joined
    kSignalConnectionClosed = 1009,    // unanswered when the connection was closed
    kSignalJoinTimeout = 1010,         // the channel did not answer in time
    // The broker's certificate or name was not accepted: told as an error
    // event, the login then failing with 201 (102 once logged in).
    kSignalTlsFailed = 1011,
    // More channels joined at once than the broker keeps links for.
    kSignalTooManyChannels = 1012,
};

// The largest message accepted for sending or taken on receipt, in bytes.
constexpr unsigned kMaxMessageSize = 64 * 1024;
// The largest MQTT packet either side takes: a message at the cap with
// room for its fixed header, topic, packet id and properties. The broker
// configuration the tools write sets the same limit.
constexpr unsigned kMaxPacketSize = kMaxMessageSize + 4 * 1024;

}  // namespace velqo::sigsdk
