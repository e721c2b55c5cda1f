// Cutting a long envelope into pieces and the pieces' own payload form.
#pragma once

#include "mirolan/classroom/wire/classroom_message.h"

#include <QJsonObject>

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

// Envelopes up to this many bytes go whole.
constexpr int kWholeMessageLimit = 16384;
// The most bytes of envelope text one piece carries.
constexpr int kPieceLimit = 5120;

// Cuts text into pieces of at most kPieceLimit bytes, each ending on a
// UTF-8 character boundary so that every piece is whole text; dSize is each
// piece's real length, serials count from 0 and only the final piece is
// last. Nothing for a text of kPieceLimit bytes or fewer.
std::vector<MessageFragment> CutIntoPieces(const std::string& text, int64_t id);

// The payload object of a piece: "id", "tSize", "dSize", "serial", "last",
// "data".
QJsonObject FragmentPayload(const MessageFragment& piece);

// Reads a piece's payload object; false when a member is missing or of the
// wrong kind, or a number is not a whole number in range.
bool ReadFragment(const QJsonObject& payload, MessageFragment* out);

}  // namespace velqo
