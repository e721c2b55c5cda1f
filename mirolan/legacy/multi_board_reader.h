// The receiving half of the multi-member window's board messages, shared by
// that window and the board-record replay window: it reads an envelope,
// applies strokes to the board its window shows, keeps the sender's board
// size and the scale factors that map the sender's points onto this board,
// and asks its window to redraw, clear, switch boards, show a page and
// fetch a courseware's page list. Everything a peer sends is held within
// bounds: points and sizes are clamped, a sender size of 0 never divides,
// and a courseware id that could not name a folder is refused. Each code
// has one row in the reader's rule table (multi_board_rules.cpp): who may
// send it, how its payload reads and what handles it; anything else is
// logged and dropped.
#pragma once

#include "mirolan/board/paint_stroke.h"
#include "mirolan/classroom/wire/code_rule.h"

#include <QJsonObject>

#include <QPoint>
#include <QSize>
#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velqo {

// The window the reader works for.
class MultiBoardTarget {
public:
    virtual ~MultiBoardTarget() = default;
    // The drawn size of the board shown.
    virtual QSize ShownBoardSize() = 0;
    // Hands a received stroke to the board shown, which owns it from then
    // on and holds it within the bounds of peers' strokes.
    virtual void AddOtherDraw(std::shared_ptr<PaintStroke> stroke) = 0;
    // The window's signals sigOtherDrawBoard, sigClearAllDraw,
    // sigReDrawBoard and sigSwitchBoard: their slots have run when these
    // return.
    virtual void EmitOtherDrawBoard() = 0;
    virtual void EmitClearAllDraw() = 0;
    virtual void EmitReDrawBoard() = 0;
    virtual void EmitSwitchBoard(const QString& id) = 0;
    // After a page message's strokes.
    virtual void ShowPage(int page) = 0;
    // Around a page message, from before the board is cleared for it to
    // after the page is shown (or refused): a window with pages keeps the
    // user's own strokes of the page left and shows those of the page it
    // ends on. Windows without pages do nothing.
    virtual void LeavingPage() {}
    virtual void PageTurned() {}
    // The page-image list of a courseware, waited for in a local loop in
    // which the window may go. False when it went: the reader stops.
    virtual bool RequestCoursewareImgList(const std::string& coursewareId) = 0;
};

class MultiBoardReader {
public:
    struct State {
        // This board's size over the sender's, set by every stroke message.
        float scale_x = 1.0f;
        float scale_y = 1.0f;
        int sender_width = 0;
        int sender_height = 0;
        bool doc_open = false;
        bool remote_open = false;
        int pending_page = 0;
        std::string courseware_id;
    };

    // A message's handler, with its envelope and, for rows that read an
    // object, the payload's object.
    using Handler = void (MultiBoardReader::*)(const std::string& payload, const QJsonObject& object);
    using Rule = CodeRule<Handler>;
    // The rows, one per message code.
    static const std::vector<Rule>& Rules();
    // The sender of a row of the board record: it was judged when it was
    // received, so every row with a handler is applied.
    static constexpr int kFromRecord = -1;

    explicit MultiBoardReader(MultiBoardTarget* target) : target_(target) {}

    // One envelope as a member of the given roster role (kRoleUnknown for
    // an account that is not a member, kFromRecord for the board record)
    // sent it; anything unreadable, or not the sender's to send, is
    // dropped.
    void ParseChannelMessage(const char* text, size_t length, int sender_role);
    // The payloads of "01", "10" and "14".
    void ParseDrawMessage(std::string payload);
    void ParsePageDrawData(std::string payload);
    void ParseClassRoomInfo(std::string payload);
    // Applies a stroke-list text to the board shown with the scale factors
    // as they stand.
    void ParseDrawDataList(const QString& strokeList);
    // Takes the first point item off the text and returns it scaled; an item
    // without "|" is the rest of the text, so repeated calls always empty
    // it. An item that cannot be read gives (0, 0).
    QPoint TakeScaledPoint(std::string& pointText);

    State& state() { return state_; }
    const State& state() const { return state_; }

private:
    // The rows' handlers.
    void OnDraw(const std::string& payload, const QJsonObject& object);
    void OnClear(const std::string& payload, const QJsonObject& object);
    void OnOpenDoc(const std::string& payload, const QJsonObject& object);
    void OnPageTurn(const std::string& payload, const QJsonObject& object);
    void OnBoardSync(const std::string& payload, const QJsonObject& object);
    // The payload readers' work once the payload reads as an object.
    void ApplyDraw(const QJsonObject& object);
    void ApplyClassRoomInfo(const QJsonObject& object);
    // The item at *pos, scaled; false (with *pos moved past it) for an item
    // that cannot be read.
    bool ReadItem(std::string_view text, size_t* pos, QPoint* point) const;
    std::vector<QPoint> ReadPoints(std::string_view text) const;
    int Scaled(int value, float factor) const;

    MultiBoardTarget* target_;
    State state_;
};

}  // namespace velqo
