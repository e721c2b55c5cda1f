// What a member's bytes (or a stored board row) reach in the multi-member
// board format: the envelope and payload readers, the stroke lists, the
// point and colour texts. Nothing may crash or hang, taking points always
// empties the text, and every stroke handed to the board keeps within the
// bounds of peers' strokes once the board has held it.
#include "mirolan/board/peer_stroke_limits.h"
#include "mirolan/legacy/multi_board_codec.h"
#include "mirolan/legacy/multi_board_reader.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace velqo;

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

class Board : public MultiBoardTarget {
public:
    explicit Board(QSize size) : size_(size) {}
    QSize ShownBoardSize() override { return size_; }
    void AddOtherDraw(std::shared_ptr<PaintStroke> stroke) override
    {
        ClampPeerStroke(*stroke);
        Check(stroke->points.size() <= kMaxPeerStrokePoints);
        for (const QPoint& point : stroke->points)
            Check(std::abs(point.x()) <= kMaxPeerCoordinate && std::abs(point.y()) <= kMaxPeerCoordinate);
        Check(stroke->context.pen.width() >= kMinPeerPenWidth &&
              stroke->context.pen.width() <= kMaxPeerPenWidth);
    }
    void EmitOtherDrawBoard() override {}
    void EmitClearAllDraw() override {}
    void EmitReDrawBoard() override {}
    void EmitSwitchBoard(const QString&) override {}
    void ShowPage(int) override {}
    bool RequestCoursewareImgList(const std::string& id) override
    {
        Check(!id.empty());
        return true;
    }

private:
    QSize size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the receiving board's size.
    Board board(QSize((data[0] & 0x0f) * 150, (data[0] >> 4) * 100));
    MultiBoardReader reader(&board);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    // As a drawing member, and as the board record.
    reader.ParseChannelMessage(text.data(), text.size(), 1);
    reader.ParseChannelMessage(text.data(), text.size(), MultiBoardReader::kFromRecord);
    reader.ParseDrawMessage(text);
    reader.ParsePageDrawData(text);
    reader.ParseClassRoomInfo(text);
    reader.ParseDrawDataList(QString::fromStdString(text));

    std::string points = text;
    for (size_t taken = 0; !points.empty(); ++taken) {
        Check(taken <= text.size());
        reader.TakeScaledPoint(points);
    }
    TextToColor(text);
    QJsonObject object;
    DecodeBoardPayload(QString::fromStdString(text), &object);
    return 0;
}
