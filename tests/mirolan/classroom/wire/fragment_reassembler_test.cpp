// Joining pieces of long messages from peers who may send them late, twice,
// out of order, under colliding ids, or never finish them.
#include "mirolan/classroom/wire/fragment_reassembler.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velqo {
namespace {

std::string Text(size_t size, char first)
{
    std::string text(size, ' ');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(first + i % 20);
    return text;
}

TEST(FragmentReassembler, JoinsInSerialOrderWhateverTheArrivalOrder)
{
    const std::string text = Text(16385, 'a');
    const auto pieces = CutIntoPieces(text, 1700000000);
    ASSERT_EQ(pieces.size(), 4u);
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 2, 0, 3, 0, 1}};
    for (const auto& order : orders) {
        FragmentReassembler reassembler;
        std::optional<std::string> joined;
        int completions = 0;
        for (int serial : order) {
            auto result = reassembler.Add(77, pieces[serial], 0);
            if (result) {
                joined = result;
                ++completions;
            }
        }
        EXPECT_EQ(completions, 1);
        ASSERT_TRUE(joined);
        EXPECT_EQ(*joined, text);
        EXPECT_EQ(reassembler.PendingMessages(), 0u);
        EXPECT_EQ(reassembler.PendingBytes(), 0u);
    }
}

TEST(FragmentReassembler, TwoSendersWithTheSameIdInTheSameSecondStayApart)
{
    const std::string from_a = Text(12000, 'a');
    const std::string from_b = Text(11000, 'A');
    const auto a = CutIntoPieces(from_a, 1700000000);
    const auto b = CutIntoPieces(from_b, 1700000000);
    FragmentReassembler reassembler;
    EXPECT_FALSE(reassembler.Add(1, a[0], 0));
    EXPECT_FALSE(reassembler.Add(2, b[0], 0));
    EXPECT_FALSE(reassembler.Add(2, b[1], 0));
    EXPECT_FALSE(reassembler.Add(1, a[1], 0));
    EXPECT_EQ(reassembler.Add(2, b[2], 0), from_b);
    EXPECT_EQ(reassembler.Add(1, a[2], 0), from_a);
}

TEST(FragmentReassembler, ASecondMessageUnderTheSameIdStartsOver)
{
    // One sender, two long messages within the same second: the first lost
    // a piece, the second must still come through whole.
    const std::string first = Text(12000, 'a');
    const std::string second = Text(12000, 'k');
    const auto one = CutIntoPieces(first, 5);
    const auto two = CutIntoPieces(second, 5);
    FragmentReassembler reassembler;
    EXPECT_FALSE(reassembler.Add(9, one[0], 0));
    EXPECT_FALSE(reassembler.Add(9, one[1], 0));
    EXPECT_FALSE(reassembler.Add(9, two[0], 0));
    EXPECT_FALSE(reassembler.Add(9, two[1], 0));
    EXPECT_EQ(reassembler.Add(9, two[2], 0), second);
}

TEST(FragmentReassembler, MessagesThatCannotBeWholeAreDropped)
{
    const std::string text = Text(12000, 'a');
    auto pieces = CutIntoPieces(text, 5);
    FragmentReassembler reassembler;
    // A piece short of its announced size: the join misses the total.
    auto shortened = pieces;
    shortened[1].data.pop_back();
    EXPECT_FALSE(reassembler.Add(1, shortened[0], 0));
    EXPECT_FALSE(reassembler.Add(1, shortened[1], 0));
    EXPECT_FALSE(reassembler.Add(1, shortened[2], 0));
    EXPECT_EQ(reassembler.PendingMessages(), 0u);

    // Sizes, serials and texts no message can have.
    const MessageFragment refused[] = {
        {1, 0, 0, 1, true, "x"},    {1, -5, 0, 1, true, "x"},     {1, 5 << 20, 0, 1, false, "x"},
        {1, 10, -1, 1, false, "x"}, {1, 10, 5000, 1, false, "x"}, {1, 3, 0, 4, false, "long"},
    };
    for (const MessageFragment& piece : refused)
        EXPECT_FALSE(reassembler.Add(2, piece, 0));
    EXPECT_EQ(reassembler.PendingMessages(), 0u);

    // A last piece alone is a message of one piece.
    EXPECT_EQ(reassembler.Add(3, {8, 3, 0, 3, true, "abc"}, 0), std::string("abc"));
}

TEST(FragmentReassembler, AFloodOfUnfinishedPiecesStaysBounded)
{
    FragmentReassembler::Limits limits;
    limits.max_pending_bytes = 1 << 20;
    FragmentReassembler reassembler(limits);
    const std::string data(5000, 'x');
    // One sender opening message after message: only the newest few stay.
    for (int64_t id = 0; id < 1000; ++id)
        reassembler.Add(1, {id, 4 << 20, 0, 5000, false, data}, 0);
    EXPECT_EQ(reassembler.PendingMessages(), static_cast<size_t>(limits.max_pending_per_sender));
    // Many senders, and many pieces of one huge message: the bytes held stay
    // under the cap.
    for (uint32_t sender = 100; sender < 1100; ++sender)
        reassembler.Add(sender, {1, 4 << 20, 0, 5000, false, data}, 0);
    for (int32_t serial = 0; serial < 2000; ++serial)
        reassembler.Add(2, {1, 4 << 20, serial, 5000, false, data}, 0);
    EXPECT_LE(reassembler.PendingBytes(), limits.max_pending_bytes);
    // Empty pieces cost too.
    for (int32_t serial = 0; serial < 2048; ++serial)
        reassembler.Add(3, {1, 4 << 20, serial, 0, false, ""}, 0);
    EXPECT_LE(reassembler.PendingBytes(), limits.max_pending_bytes);

    // Unfinished messages expire, and a late piece of one finds nothing.
    reassembler.Add(4, {2, 10, 0, 5, false, "01234"}, 1000);
    EXPECT_FALSE(reassembler.Add(4, {2, 10, 1, 5, true, "56789"}, 1000 + limits.expiry_ms + 1));
    EXPECT_EQ(reassembler.PendingMessages(), 1u);
    reassembler.Add(5, {2, 10, 0, 5, false, "01234"}, 1000 + 3 * limits.expiry_ms);
    EXPECT_EQ(reassembler.PendingMessages(), 1u);
}

}  // namespace
}  // namespace velqo
