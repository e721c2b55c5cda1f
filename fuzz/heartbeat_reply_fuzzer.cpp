// What the heartbeat server writes, cut into reads of a size the input's
// first byte picks: every piece is one reply object from its opening to its
// first closing brace, the kept unfinished reply stays bounded, reading a
// piece's value never fails hard, and (for short ASCII text) the pieces do
// not depend on where the reads were cut.
#include "mirolan/session/heartbeat_reply_reader.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

std::vector<QString> ReadInChunks(const std::string& text, std::size_t chunk)
{
    velqo::HeartbeatReplyReader reader;
    std::vector<QString> pieces;
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        for (const QString& piece : reader.Take(text.substr(at, chunk))) {
            const int close = piece.indexOf(QLatin1Char('}'));
            if (!piece.startsWith(QStringLiteral("{\"reply\":")) || close != piece.size() - 1)
                std::abort();
            uint value = 0;
            velqo::HeartbeatReplyReader::ValueOf(piece, value);
            pieces.push_back(piece);
        }
        if (reader.Pending().size() > velqo::HeartbeatReplyReader::kMaxPending)
            std::abort();
    }
    return pieces;
}

bool ShortAscii(const std::string& text)
{
    if (text.size() >= static_cast<std::size_t>(velqo::HeartbeatReplyReader::kMaxPending))
        return false;
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QtMessageHandler installed = qInstallMessageHandler(Quiet);
    (void)installed;
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<QString> pieces = ReadInChunks(text, chunk);
    if (ShortAscii(text) && pieces != ReadInChunks(text, text.size() + 1))
        std::abort();
    return 0;
}
