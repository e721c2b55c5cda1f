/*
 * Speaks just enough STUN and TURN over UDP to test a relay. Message builds a request, Exchange
 * sends it and parses the reply into an Answer, and Signed runs the two-step login on top of them:
 * an unsigned request, then one signed with the realm and nonce from the reply. Allocate, Permit
 * and Release differ only in the request type and attributes they hand to Signed. Calls meant for
 * the same allocation must use the same socket, since the relay knows a client by its address and
 * port.
 */
#include "tests/support/turn_probe.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUdpSocket>

#include <map>

namespace velqo::test {

namespace {

constexpr quint32 kMagicCookie = 0x2112A442;
constexpr quint16 kBindingRequest = 0x0001;
constexpr quint16 kAllocateRequest = 0x0003;
constexpr quint16 kAllocateSuccess = 0x0103;
constexpr quint16 kRefreshRequest = 0x0004;
constexpr quint16 kRefreshSuccess = 0x0104;
constexpr quint16 kLifetime = 0x000D;
constexpr quint16 kUsername = 0x0006;
constexpr quint16 kMessageIntegrity = 0x0008;
constexpr quint16 kErrorCode = 0x0009;
constexpr quint16 kRealm = 0x0014;
constexpr quint16 kNonce = 0x0015;
constexpr quint16 kRequestedTransport = 0x0019;
constexpr quint16 kCreatePermissionRequest = 0x0008;
constexpr quint16 kCreatePermissionSuccess = 0x0108;
constexpr quint16 kXorPeerAddress = 0x0012;

// High byte first, the network order STUN uses: 0x0103 is written as 01 03.
void Put16(QByteArray& bytes, quint16 value)
{
    bytes.append(static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xFF));
}

quint16 Get16(const QByteArray& bytes, int at)
{
    // The casts to quint8 come first because char may be signed: a byte of 0x80 or more would
    // otherwise widen to a negative number and spoil the high bits.
    return static_cast<quint16>((static_cast<quint8>(bytes[at]) << 8) | static_cast<quint8>(bytes[at + 1]));
}

// Keeps a STUN message ready to send: a 20-byte header (type, length, cookie, 12 random bytes of
// transaction id) followed by attributes. The header's length leaves out those 20 bytes and is
// renewed by each Add.
class Message {
public:
    explicit Message(quint16 type)
    {
        Put16(bytes_, type);
        Put16(bytes_, 0);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes_.append(static_cast<char>((kMagicCookie >> shift) & 0xFF));
        for (int i = 0; i < 12; ++i)
            bytes_.append(static_cast<char>(QRandomGenerator::global()->bounded(256)));
    }
    void Add(quint16 type, const QByteArray& value)
    {
        // The attribute's own length leaves out the padding, while the message length counts it. A
        // 9-byte value takes 4 + 9 = 13 bytes, padded to 16, with 9 in its length field.
        Put16(bytes_, type);
        Put16(bytes_, static_cast<quint16>(value.size()));
        bytes_.append(value);
        while (bytes_.size() % 4 != 0)
            bytes_.append('\0');
        SetLength(bytes_.size() - 20);
    }
    // Signed over everything before it, its own length counted.
    void Sign(const QByteArray& key)
    {
        // The 24 bytes are the attribute to come: a 4-byte header and a 20-byte SHA-1 code. The
        // length must include them before hashing, because the receiver checks the code against a
        // header that does.
        SetLength(bytes_.size() - 20 + 24);
        const QByteArray mac = QMessageAuthenticationCode::hash(bytes_, key, QCryptographicHash::Sha1);
        Add(kMessageIntegrity, mac);
    }
    const QByteArray& Bytes() const { return bytes_; }

private:
    void SetLength(int length)
    {
        bytes_[2] = static_cast<char>(length >> 8);
        bytes_[3] = static_cast<char>(length & 0xFF);
    }
    QByteArray bytes_;
};

struct Answer {
    quint16 type = 0;
    std::map<quint16, QByteArray> attributes;
};

// The relay keeps a nonce to the client's address: one socket for both.
bool Exchange(QUdpSocket& socket, const std::string& host, int port, const QByteArray& request,
              int timeout_ms, Answer* answer)
{
    if (socket.writeDatagram(request, QHostAddress(QString::fromStdString(host)),
                             static_cast<quint16>(port)) != request.size())
        return false;
    if (!socket.waitForReadyRead(timeout_ms))
        return false;
    QByteArray bytes(static_cast<int>(socket.pendingDatagramSize()), '\0');
    socket.readDatagram(bytes.data(), bytes.size());
    // A reply carries the transaction id of its request in bytes 8 to 19, so a late answer to an
    // earlier request on this socket is not taken for this one.
    if (bytes.size() < 20 || bytes.mid(8, 12) != request.mid(8, 12))
        return false;
    answer->type = Get16(bytes, 0);
    for (int at = 20; at + 4 <= bytes.size();) {
        const quint16 type = Get16(bytes, at);
        const int length = Get16(bytes, at + 2);
        answer->attributes[type] = bytes.mid(at + 4, length);
        // Steps over the 4-byte header and the value rounded up to a multiple of four: a length of
        // 9 gives 4 + 12 = 16.
        at += 4 + (length + 3) / 4 * 4;
    }
    return true;
}

int ErrorOf(const Answer& answer)
{
    auto error = answer.attributes.find(kErrorCode);
    if (error == answer.attributes.end() || error->second.size() < 4)
        return 600;  // an error without a code
    // The code is split into a hundreds digit in the low three bits of the third byte and the rest
    // in the fourth: 4 and 1 make 401.
    return (static_cast<quint8>(error->second[2]) & 0x07) * 100 + static_cast<quint8>(error->second[3]);
}

QByteArray UdpTransport()
{
    // 0x11 is 17, the IP protocol number of UDP, and three reserved bytes follow. The explicit
    // length keeps the zeros.
    return QByteArray("\x11\0\0\0", 4);
}

// An IPv4 address (any port) as a relay reads it, xored with the cookie.
QByteArray XorPeerAddress(const std::string& peer)
{
    QByteArray value;
    Put16(value, 0x0001);
    Put16(value, static_cast<quint16>(9 ^ (kMagicCookie >> 16)));
    const quint32 address = QHostAddress(QString::fromStdString(peer)).toIPv4Address() ^ kMagicCookie;
    Put16(value, static_cast<quint16>(address >> 16));
    Put16(value, static_cast<quint16>(address & 0xFFFF));
    return value;
}

}  // namespace

bool TurnProbe::Answers(int timeout_ms) const
{
    QUdpSocket socket;
    Answer answer;
    // The answer's type is not looked at, so an error reply counts as an answer too.
    return Exchange(socket, host_, port_, Message(kBindingRequest).Bytes(), timeout_ms, &answer);
}

int TurnProbe::Allocate(const std::string& username, const std::string& password, int timeout_ms) const
{
    QUdpSocket socket;
    const int answer = Allocate(socket, username, password, timeout_ms);
    // Released at once: a later probe may get this socket's port again,
    // and the relay would take it for the same client ("allocation
    // mismatch").
    if (answer == 0)
        Release(socket, username, password, timeout_ms);
    return answer;
}

int TurnProbe::Allocate(QUdpSocket& socket, const std::string& username, const std::string& password,
                        int timeout_ms) const
{
    return Signed(socket, kAllocateRequest, kAllocateSuccess, {{kRequestedTransport, UdpTransport()}},
                  username, password, timeout_ms);
}

int TurnProbe::Permit(QUdpSocket& socket, const std::string& peer, const std::string& username,
                      const std::string& password, int timeout_ms) const
{
    return Signed(socket, kCreatePermissionRequest, kCreatePermissionSuccess,
                  {{kXorPeerAddress, XorPeerAddress(peer)}}, username, password, timeout_ms);
}

bool TurnProbe::Release(QUdpSocket& socket, const std::string& username, const std::string& password,
                        int timeout_ms) const
{
    // A refresh with a lifetime of zero seconds is how TURN deletes an allocation.
    return Signed(socket, kRefreshRequest, kRefreshSuccess, {{kLifetime, QByteArray(4, '\0')}}, username,
                  password, timeout_ms) == 0;
}

int TurnProbe::Signed(QUdpSocket& socket, quint16 type, quint16 success, const Attributes& attributes,
                      const std::string& username, const std::string& password, int timeout_ms) const
{
    Message first(type);
    for (const auto& [attribute, value] : attributes)
        first.Add(attribute, value);
    Answer challenge;
    if (!Exchange(socket, host_, port_, first.Bytes(), timeout_ms, &challenge))
        return -1;
    if (challenge.type == success)
        return 0;  // a relay that asks for nothing
    // operator[] yields an empty value for an attribute the reply lacks, which the check below
    // relies on.
    const QByteArray realm = challenge.attributes[kRealm];
    const QByteArray nonce = challenge.attributes[kNonce];
    // Without both values there is nothing to sign with, so the reply is a plain error and its
    // code is the result.
    if (realm.isEmpty() || nonce.isEmpty())
        return ErrorOf(challenge);
    // Built anew rather than extended, which gives the second request its own transaction id.
    Message signed_request(type);
    for (const auto& [attribute, value] : attributes)
        signed_request.Add(attribute, value);
    signed_request.Add(kUsername, QByteArray::fromStdString(username));
    signed_request.Add(kRealm, realm);
    signed_request.Add(kNonce, nonce);
    // The long-term credential key of STUN: the MD5 of "username:realm:password".
    const QByteArray key = QCryptographicHash::hash(
        QByteArray::fromStdString(username) + ':' + realm + ':' + QByteArray::fromStdString(password),
        QCryptographicHash::Md5);
    // Signing comes last, as the code covers only the attributes added before it.
    signed_request.Sign(key);
    Answer answer;
    if (!Exchange(socket, host_, port_, signed_request.Bytes(), timeout_ms, &answer))
        return -1;
    return answer.type == success ? 0 : ErrorOf(answer);
}

}  // namespace velqo::test
