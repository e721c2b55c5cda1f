#include "mirolan/session/heartbeat_reply_reader.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextCodec>

namespace velqo {

namespace {

const QString kReplyStart = QStringLiteral("{\"reply\":");

// Minimal matching: from the opening brace to the first closing brace.
const QRegularExpression& ReplyPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\{\"reply\":.*\\}"),
                                            QRegularExpression::InvertedGreedinessOption);
    return pattern;
}

}  // namespace

HeartbeatReplyReader::HeartbeatReplyReader() : decoder_(QTextCodec::codecForName("UTF-8")->makeDecoder()) {}

HeartbeatReplyReader::~HeartbeatReplyReader() = default;

std::vector<QString> HeartbeatReplyReader::Take(const std::string& data)
{
    const QString text = pending_ + decoder_->toUnicode(data.data(), static_cast<int>(data.size()));
    std::vector<QString> pieces;
    int position = 0;
    for (;;) {
        const QRegularExpressionMatch match = ReplyPattern().match(text, position);
        if (!match.hasMatch())
            break;
        pieces.push_back(match.captured());
        position = match.capturedEnd();
    }
    KeepPendingTail(text, position);
    return pieces;
}

void HeartbeatReplyReader::KeepPendingTail(const QString& text, int position)
{
    pending_.clear();
    int start = text.indexOf(kReplyStart, position);
    // One followed by a closing brace was refused by the pattern (a line
    // break inside) and will never match.
    while (start >= 0 && text.indexOf(QLatin1Char('}'), start) >= 0)
        start = text.indexOf(kReplyStart, start + 1);
    // Otherwise the text may end in the first characters of a reply.
    for (int length = kReplyStart.size() - 1; start < 0 && length > 0; --length) {
        if (text.size() - length >= position && text.endsWith(kReplyStart.left(length)))
            start = text.size() - length;
    }
    if (start >= 0 && text.size() - start <= kMaxPending)
        pending_ = text.mid(start);
}

bool HeartbeatReplyReader::ValueOf(const QString& piece, uint& value)
{
    const QJsonDocument document = QJsonDocument::fromJson(piece.toUtf8());
    if (document.isNull()) {
        qDebug() << "heartbeat return json-string parsed failed";
        return false;
    }
    const QJsonObject object = document.object();
    if (!object.contains(QStringLiteral("reply"))) {
        qDebug() << "heartbeat parse failed(without [reply] json-value)";
        return false;
    }
    value = static_cast<uint>(object.value(QStringLiteral("reply")).toInt());
    return true;
}

}  // namespace velqo
