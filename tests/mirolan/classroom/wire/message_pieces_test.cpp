// Cutting long envelopes into pieces and the pieces' payload.
#include "mirolan/classroom/wire/message_pieces.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace velqo {
namespace {

// Cuts sample texts into pieces, checks each piece's fields, then sends single pieces through
// their JSON payload and back. Join glues the data in vector order, so equality with the source
// text shows that nothing was lost, doubled or moved. The cutting tests go from plain letters to
// three-byte characters to bytes that are no UTF-8, because a cut may move back to keep a
// character whole but must stay within the limit. The payload tests fix the written text and then
// spoil one key at a time.
std::string Join(const std::vector<MessageFragment>& pieces)
{
    std::string joined;
    for (const MessageFragment& piece : pieces)
        joined += piece.data;
    return joined;
}

TEST(MessagePieces, CutsAtFixedSizesForSingleByteText)
{
    struct Case {
        size_t size;
        std::vector<int> lengths;
    };
    // Lengths are the full limit until the rest: 16385 = 3 * 5120 + 1025. An exact multiple such
    // as 20480 ends on a full piece with no empty one after it, and a text of 5120 bytes or fewer
    // gives no pieces at all.
    const Case cases[] = {
        {16385, {5120, 5120, 5120, 1025}},
        {20480, {5120, 5120, 5120, 5120}},
        {20000, {5120, 5120, 5120, 4640}},
        {10240, {5120, 5120}},
        {5121, {5120, 1}},
        {5120, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        std::string text(c.size, 'a');
        // Letters vary by position so that swapped pieces show up: 5120 % 26 is 24, so the second
        // piece starts with 'y' where the first starts with 'a'.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        const auto pieces = CutIntoPieces(text, 1700000000);
        // Must stop the test on a mismatch, since the loop below indexes c.lengths by piece
        // number.
        ASSERT_EQ(pieces.size(), c.lengths.size()) << c.size;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].dSize, c.lengths[i]) << c.size << " piece " << i;
            EXPECT_EQ(pieces[i].data.size(), static_cast<size_t>(c.lengths[i]));
            EXPECT_EQ(pieces[i].serial, static_cast<int>(i));
            // tSize is the size of the whole text, the same in every piece, while dSize is the
            // piece's own.
            EXPECT_EQ(pieces[i].tSize, static_cast<int>(c.size));
            EXPECT_EQ(pieces[i].id, 1700000000);
            EXPECT_EQ(pieces[i].last, i + 1 == pieces.size());
        }
        // Short texts yield no pieces, so joining them would give an empty string and not the
        // text.
        if (!pieces.empty()) {
            EXPECT_EQ(Join(pieces), text);
        }
    }
}

TEST(MessagePieces, AChineseCharacterAcrossACutStaysInOnePiece)
{
    // "中" is three bytes: placed at 5119..5121 it would be cut in two.
    const std::string text = std::string(5119, 'a') + u8"中" + std::string(6000, 'b');
    const auto pieces = CutIntoPieces(text, 7);
    // The first piece gives up its last byte and ends at 5119. The remaining 3 + 6000 bytes are
    // more than one piece holds, hence three.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].data, std::string(5119, 'a'));
    EXPECT_EQ(pieces[0].dSize, 5119);
    EXPECT_EQ(pieces[1].data.substr(0, 3), u8"中");
    EXPECT_EQ(Join(pieces), text);
    // Every piece survives the trip through a JSON string.
    for (const MessageFragment& piece : pieces)
        EXPECT_EQ(QString::fromStdString(piece.data).toStdString(), piece.data);
}

TEST(MessagePieces, LongChineseTextNeedsAPieceMoreThanAByteCut)
{
    // 5120 three-byte characters: three pieces cut by bytes, but only 1706
    // whole characters fit in a piece.
    std::string text;
    for (int i = 0; i < 5120; ++i)
        text += u8"课";
    const auto pieces = CutIntoPieces(text, 1);
    // 1706 characters take 5118 bytes, so three pieces hold 5118 characters and the last two need
    // a fourth.
    ASSERT_EQ(pieces.size(), 4u);
    for (const MessageFragment& piece : pieces) {
        EXPECT_LE(piece.dSize, kPieceLimit);
        // Every character here is three bytes long, so a length divisible by three means that no
        // cut fell inside one.
        EXPECT_EQ(piece.data.size() % 3, 0u);
    }
    EXPECT_EQ(Join(pieces), text);
}

TEST(MessagePieces, TextThatIsNoUtf8IsStillCutWithinTheLimit)
{
    // 0x80 is a continuation byte, so there is no character start to move back to. The cut then
    // falls at the full limit: 5120 + 5120 + 1760.
    const std::string text(12000, '\x80');
    const auto pieces = CutIntoPieces(text, 1);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].dSize, kPieceLimit);
    EXPECT_EQ(Join(pieces), text);
}

TEST(MessagePieces, PayloadKeysInSortedOrderAndReadBack)
{
    MessageFragment piece;
    piece.id = 1700000000;
    piece.tSize = 16385;
    piece.serial = 3;
    piece.dSize = 5;
    piece.last = true;
    // A quote and a non-ASCII character test the escaping. The text is six bytes while dSize says
    // 5: both are written and read back as they were set, without being compared.
    piece.data = u8"ab\"中";
    const QJsonObject payload = FragmentPayload(piece);
    EXPECT_EQ(payload.keys(), (QStringList{"dSize", "data", "id", "last", "serial", "tSize"}));
    EXPECT_EQ(PayloadText(payload),
              "{\n"
              "    \"dSize\": 5,\n"
              "    \"data\": \"ab\\\"中\",\n"
              "    \"id\": 1700000000,\n"
              "    \"last\": true,\n"
              "    \"serial\": 3,\n"
              "    \"tSize\": 16385\n"
              "}\n");
    MessageFragment back;
    ASSERT_TRUE(ReadFragment(payload, &back));
    EXPECT_EQ(back.id, piece.id);
    EXPECT_EQ(back.tSize, piece.tSize);
    EXPECT_EQ(back.serial, piece.serial);
    EXPECT_EQ(back.dSize, piece.dSize);
    EXPECT_EQ(back.last, piece.last);
    EXPECT_EQ(back.data, piece.data);
}

TEST(MessagePieces, MalformedPiecePayloadsAreRefused)
{
    // The unspoiled payload must read first, so that each refusal below is due to its one changed
    // key.
    const QJsonObject good = FragmentPayload({5, 20, 0, 10, false, "0123456789"});
    MessageFragment out;
    ASSERT_TRUE(ReadFragment(good, &out));
    struct Case {
        const char* key;
        QJsonValue value;
    };
    // Wrong types, fractions, numbers beyond 32 bits, a null and a missing key. Nothing is
    // converted: the text "5" is no id and 1 is no true.
    const Case cases[] = {
        {"id", QStringLiteral("5")},
        {"id", 1.5},
        {"tSize", 1e12},
        {"tSize", QJsonValue()},
        {"serial", -3e10},
        {"dSize", 0.25},
        {"last", 1},
        {"data", 42},
        {"data", QJsonValue::Undefined},
    };
    for (const Case& c : cases) {
        QJsonObject bad = good;
        // Undefined marks a key to leave out, unlike the null tSize above, which is present
        // without a value.
        if (c.value.isUndefined())
            bad.remove(QLatin1String(c.key));
        else
            bad.insert(QLatin1String(c.key), c.value);
        EXPECT_FALSE(ReadFragment(bad, &out)) << c.key;
    }
}

}  // namespace
}  // namespace velqo
