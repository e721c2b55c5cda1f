// The pad's records and the driver's pure parts: state texts, metatypes, the
// scaling table and what each receiver packet means.
#include "inkboard/inkboard_state_notify.h"
#include "inkboard/pen_info.h"
#include "inkboard/pen_packet.h"
#include "inkboard/pen_scale.h"

#include <gtest/gtest.h>

#include <QMetaType>
#include <QVariant>

#include <vector>

namespace velqo {
namespace {

// States 1 to 12 have a text; 0 and numbers outside the range, here 13 and -1, keep their number
// and get an empty one.
TEST(InkboardStateNotifyTest, CarriesTheStateAndItsText)
{
    // clang-format off
    const std::vector<std::pair<int, std::string>> table = {
        {0, ""},
        {1, u8"USB-Dongle设备已就绪"},
        {2, u8"正在连接手写板..."},
        {3, u8"手写板连接成功"},
        {4, u8"正在扫描手写板设备..."},
        {5, u8"正在断开手写板连接..."},
        {6, u8"手写板连接已断开"},
        {7, u8"USB-Dongle设备已移除"},
        {8, u8"正在重连手写板..."},
        {9, u8"手写板连接失败，请确认USB设备已连接！"},
        {10, u8"扫描到手写板设备"},
        {11, u8"手写板电源已关闭"},
        {12, u8"手写板连接失败，请确认手写板电源正常！"},
        {13, ""},
        {-1, ""},
    };
    // clang-format on
    for (const auto& [state, text] : table) {
        const InkboardStateNotify notify(static_cast<InkboardState>(state));
        EXPECT_EQ(notify.state, state);
        EXPECT_EQ(notify.text, text) << state;
    }
    const InkboardStateNotify none;
    EXPECT_EQ(none.state, 0);
    EXPECT_TRUE(none.text.empty());
    InkboardStateNotify copy = none;
    copy = InkboardStateNotify(InkboardState::kConnected);
    EXPECT_EQ(copy.text, u8"手写板连接成功");
}

TEST(InkboardStateNotifyTest, MetatypesTravelInVariantsUnderTheirNames)
{
    // Must come before the lookups by name, which find only registered types.
    RegisterPenInfoMetaType();
    const InkboardStateNotify connected(InkboardState::kConnected);
    EXPECT_NE(QMetaType::type("pen_info"), QMetaType::UnknownType);
    // Queued connections look argument types up by the name as written, so the short and the
    // qualified spelling must lead to the same id.
    EXPECT_EQ(QMetaType::type("InkboardStateNotify"), qMetaTypeId<InkboardStateNotify>());
    EXPECT_EQ(QMetaType::type("velqo::InkboardStateNotify"), qMetaTypeId<InkboardStateNotify>());
    EXPECT_EQ(QMetaType::type("pen_info"), qMetaTypeId<pen_info>());

    pen_info point;
    EXPECT_EQ(point.status, 0);
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.down, 0);
    point.x = 7;
    EXPECT_EQ(QVariant::fromValue(point).value<pen_info>().x, 7);
    EXPECT_EQ(QVariant::fromValue(connected).value<InkboardStateNotify>().text, connected.text);
}

// PenScaleFor gives raw units per pixel and ScalePenSample divides by it, dropping the fraction.
// For 1000 x 1000 in mode 2 the factors are 14.335 and 8.191; the larger one wins, and 8191 /
// 14.335 gives 571. Raw values are held to 14335 and 8191 before the division, results to 65535
// after it. Status and pen down pass through unchanged.
TEST(PenScaleTest, ScalesIntoTheTargetByMode)
{
    struct Case {
        int mode;
        int width;
        int height;
        unsigned short raw_x;
        unsigned short raw_y;
        unsigned short x;
        unsigned short y;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {0, 1366, 760, 14335, 8191, 1330, 760},   // by height
        {1, 1366, 760, 14335, 8191, 1366, 780},   // by width
        {2, 1366, 760, 14335, 8191, 1330, 760},   // the larger factor: the whole pad fits
        {2, 1000, 1000, 14335, 8191, 1000, 571},
        {0, 480, 255, 7167, 4095, 223, 127},      // the device test page's pad
        {0, 1366, 760, 0, 0, 0, 0},
        {0, 1366, 760, 65535, 65535, 1330, 760},  // beyond the pen's space: its edge
        {1, 30000000, 10, 14335, 8191, 65535, 65535},  // more than 16 bits: the largest value
    };
    // clang-format on
    for (const Case& c : cases) {
        const float scale = PenScaleFor(c.mode, c.width, c.height, 1.0f);
        pen_info raw;
        raw.status = 0x11;
        raw.down = 1;
        raw.x = c.raw_x;
        raw.y = c.raw_y;
        const pen_info scaled = ScalePenSample(raw, scale);
        EXPECT_EQ(scaled.x, c.x) << c.mode << " " << c.width << "x" << c.height << " " << c.raw_x;
        EXPECT_EQ(scaled.y, c.y) << c.mode << " " << c.width << "x" << c.height << " " << c.raw_y;
        EXPECT_EQ(scaled.status, 0x11);
        EXPECT_EQ(scaled.down, 1);
    }
    EXPECT_FLOAT_EQ(PenScaleFor(0, 1366, 760, 1.0f), 8191.0f / 760.0f);
    // The last argument is the scale to keep: mode 7 is unknown, so 2.5 comes back as it went in.
    EXPECT_FLOAT_EQ(PenScaleFor(7, 1366, 760, 2.5f), 2.5f);
}

// Fills the packet with zeros up to 62 bytes. The decoders get a bare pointer without a length, so
// they must be given a buffer of full size even when a test names only the first bytes.
std::vector<unsigned char> Packet(std::vector<unsigned char> head)
{
    head.resize(62, 0);
    return head;
}

// Byte 0 selects the layout, and the numbers are stored low byte first: 0x34, 0x12 is x = 0x1234.
// Status starts at byte 2, x at 4, y at 6. Layout 32 reads pen down from byte 8, while 24 and 35
// derive it from the status, which is why the second case has 1 in byte 8 and still expects 0.
TEST(PenPacketTest, DecodesTheThreeSampleLayouts)
{
    struct Case {
        std::vector<unsigned char> packet;
        short status;
        unsigned short x;
        unsigned short y;
        short down;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {Packet({24, 9, 0x11, 0x02, 0x34, 0x12, 0x78, 0x06, 0, 0}), 0x0211, 0x1234, 0x0678, 1},
        {Packet({24, 9, 0x10, 0x00, 1, 0, 2, 0, 1, 0}), 0x0010, 1, 2, 0},
        {Packet({32, 9, 0x10, 0x00, 1, 0, 2, 0, 1, 0}), 0x0010, 1, 2, 1},   // down as sent
        {Packet({32, 9, 0x11, 0x00, 1, 0, 2, 0, 0, 0}), 0x0011, 1, 2, 0},
        {Packet({35, 9, 0x11, 0x7f, 1, 0, 2, 0, 0, 0}), 0x0011, 1, 2, 1},   // status from byte 2 only
    };
    // clang-format on
    for (const Case& c : cases) {
        pen_info sample;
        ASSERT_TRUE(DecodePenSample(c.packet.data(), &sample)) << int(c.packet[0]);
        EXPECT_EQ(sample.status, c.status) << int(c.packet[0]);
        EXPECT_EQ(sample.x, c.x);
        EXPECT_EQ(sample.y, c.y);
        EXPECT_EQ(sample.down, c.down) << int(c.packet[0]);
    }
    // Neighbours of the sample opcodes and link packets must be refused, so that their bytes are
    // not taken for a position.
    for (unsigned char opcode : {0, 20, 23, 25, 33, 36, 41, 255}) {
        pen_info sample;
        EXPECT_FALSE(DecodePenSample(Packet({opcode}).data(), &sample)) << int(opcode);
    }
}

// PacketState returns the state to report, or 0 for nothing. In packet 36 byte 2 holds the code
// and byte 3 must be exactly 1; in packet 41 byte 2 alone decides. The state reported last matters
// twice: 36 with code 0 gives 12 only after 4, and 37 gives 6 only after 5, so the same bytes give
// 0 in the neighbouring cases.
TEST(PenPacketTest, LinkPacketsGiveStates)
{
    struct Case {
        std::vector<unsigned char> head;
        int last_state;
        int state;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {{36, 0, 1, 1}, 0, 4},     // scanning
        {{36, 0, 0, 1}, 4, 12},    // pad power failed, only while scanning
        {{36, 0, 0, 1}, 2, 0},
        {{36, 0, 2, 1}, 4, 2},     // connecting
        {{36, 0, 4, 1}, 3, 5},     // disconnecting
        {{36, 0, 5, 1}, 6, 8},     // reconnecting
        {{36, 0, 3, 1}, 4, 0},     // other codes: nothing
        {{36, 0, 1, 0}, 0, 0},     // byte 3 not 1: nothing
        {{36, 0, 1, 2}, 0, 0},
        {{37}, 5, 6},              // disconnected, only after disconnecting
        {{37}, 3, 0},
        {{38}, 3, 10},             // pad found
        {{41, 0, 4}, 2, 3},        // connected
        {{41, 0, 0}, 3, 11},       // powered off
        {{41, 0, 8}, 3, 11},
        {{41, 0, 5}, 3, 0},
        {{20}, 3, 0},
        {{99, 0, 4, 1}, 3, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(PacketState(Packet(c.head).data(), c.last_state), c.state)
            << int(c.head[0]) << " after " << c.last_state;
    }
}

}  // namespace
}  // namespace velqo
