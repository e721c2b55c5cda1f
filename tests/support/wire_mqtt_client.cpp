/*
 * Builds MQTT 5 packets by hand and exchanges them with a broker on the loopback address, one
 * packet out and one answer back. Connect and both Publish calls assemble the header bytes and
 * pass them to Send, which writes them with the payload and then has ReadAnswer parse one packet.
 * The calls share the socket fd_, where -1 means closed. Connect must succeed first: without a
 * socket, Publish returns an empty Answer.
 */
#include "tests/support/wire_mqtt_client.h"

#include "tests/support/channel_slots.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velqo::test {

namespace {

// Limits each wait for bytes in ReadExactly, not the whole answer: a broker that trickles its
// bytes can take longer in total.
constexpr int kAnswerMs = 5000;
constexpr size_t kChunk = 64 * 1024;

// MQTT's variable-length integer: seven bits a byte, lowest first, with the top bit set while more
// follow. For 321, 321 % 128 = 65 gives 0xC1 and the remaining 2 gives 0x02. The do loop makes
// zero one byte, not none.
std::string Length(size_t value)
{
    std::string bytes;
    do {
        char byte = static_cast<char>(value % 128);
        value /= 128;
        if (value > 0)
            byte = static_cast<char>(byte | 0x80);
        bytes += byte;
    } while (value > 0);
    return bytes;
}

// An MQTT string: a two-byte length, high byte first, then the bytes. "MQTT" becomes 00 04 and its
// four letters.
std::string Text(const std::string& text)
{
    std::string bytes;
    bytes += static_cast<char>((text.size() >> 8) & 0xFF);
    bytes += static_cast<char>(text.size() & 0xFF);
    return bytes + text;
}

}  // namespace

// The client id is made from the member user_, as the parameter has been moved from by then. This
// relies on user_ being declared before client_id_.
WireMqttClient::WireMqttClient(int port, std::string user, std::string password)
    : port_(port), user_(std::move(user)), password_(std::move(password)), client_id_(NextChannelId(user_))
{
}

WireMqttClient::~WireMqttClient()
{
    Close();
}

// May be called repeatedly: fd_ goes back to -1, so no descriptor is closed twice and Open() turns
// false.
void WireMqttClient::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

WireMqttClient::Answer WireMqttClient::Connect()
{
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return {};
    }
    // Protocol "MQTT" level 5; user name, password, clean start; keep-alive
    // 60 s; no properties.
    std::string body = Text("MQTT") + '\x05' + '\xC2' + '\x00' + '\x3C' + '\x00';
    // An id of the account's own: the broker refuses others.
    body += Text(client_id_) + Text(user_) + Text(password_);
    const std::string head = std::string(1, '\x10') + Length(body.size()) + body;
    return Send(head, nullptr, 0);
}

WireMqttClient::Answer WireMqttClient::Publish(const std::string& topic, const std::string& payload,
                                               bool retain)
{
    // Only the low 16 bits go out, as the packet id field is two bytes wide.
    const int id = next_id_++ & 0xFFFF;
    const std::string variable =
        Text(topic) + static_cast<char>(id >> 8) + static_cast<char>(id & 0xFF) + '\x00';
    // 0x32 is PUBLISH with QoS 1, which is what makes the broker answer with a PUBACK; retain is
    // the lowest bit, giving 0x33.
    const char type = static_cast<char>(0x32 | (retain ? 1 : 0));
    return Send(std::string(1, type) + Length(variable.size() + payload.size()) + variable, &payload,
                payload.size());
}

WireMqttClient::Answer WireMqttClient::Publish(const std::string& topic, size_t size, bool retain)
{
    const int id = next_id_++ & 0xFFFF;
    const std::string variable =
        Text(topic) + static_cast<char>(id >> 8) + static_cast<char>(id & 0xFF) + '\x00';
    const char type = static_cast<char>(0x32 | (retain ? 1 : 0));
    // The length announced covers the filler, though none of it exists yet; the null payload tells
    // Send to generate it.
    return Send(std::string(1, type) + Length(variable.size() + size) + variable, nullptr, size);
}

// The head, then the payload (or size bytes of filler), then the answer. A
// broker that refuses the packet may close the connection mid-way: what it
// said before closing is still read.
WireMqttClient::Answer WireMqttClient::Send(const std::string& head, const std::string* payload, size_t size)
{
    if (fd_ < 0)
        return {};
    bool written = WriteAll(head.data(), head.size());
    if (written && payload) {
        written = WriteAll(payload->data(), payload->size());
    } else if (written) {
        const std::string filler(kChunk, 'x');
        // For 100000 bytes this writes 65536, then 34464. Connect passes size 0, so nothing
        // follows its head.
        for (size_t sent = 0; written && sent < size; sent += kChunk)
            written = WriteAll(filler.data(), std::min(kChunk, size - sent));
    }
    return ReadAnswer();
}

bool WireMqttClient::WriteAll(const char* data, size_t size)
{
    while (size > 0) {
        // One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the broker into an error here; otherwise SIGPIPE could end the test process.
        const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WireMqttClient::ReadExactly(char* data, size_t size)
{
    while (size > 0) {
        pollfd wait{fd_, POLLIN, 0};
        if (::poll(&wait, 1, kAnswerMs) <= 0)
            return false;
        const ssize_t n = ::recv(fd_, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Answers carry a packet type, a remaining length, and for the ones read
// here the reason code at a fixed place.
WireMqttClient::Answer WireMqttClient::ReadAnswer()
{
    Answer answer;
    char type = 0;
    if (!ReadExactly(&type, 1)) {
        Close();
        return answer;
    }
    size_t length = 0;
    // The reverse of Length, at most four bytes: C1 02 gives 65 + (2 << 7) = 321.
    for (int shift = 0; shift < 28; shift += 7) {
        char byte = 0;
        if (!ReadExactly(&byte, 1)) {
            Close();
            return answer;
        }
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    std::string body(length, '\0');
    if (!ReadExactly(body.data(), length)) {
        Close();
        return answer;
    }
    // The low four bits of the first byte are flags; without them the value compares directly with
    // 0x20, 0x40 and 0xE0.
    answer.packet = static_cast<unsigned char>(type) & 0xF0;
    // CONNACK: flags, reason; PUBACK: packet id, reason (absent: success);
    // DISCONNECT: reason (absent: normal).
    const size_t at = answer.packet == 0x20 ? 1 : answer.packet == 0x40 ? 2 : 0;
    answer.reason = at < body.size() ? static_cast<unsigned char>(body[at]) : 0;
    if (answer.packet == 0xE0)
        Close();
    return answer;
}

}  // namespace velqo::test
