// Message codes of the classroom's signalling messages. Eight of them double
// as the whiteboard's draw modes. Codes are matched by exact string equality:
// "1" is not "01", and "10" (page turn) is not "100".
#pragma once

#include <string>

namespace velqo {

// Being inline, each code is one object shared by all including files. It is initialized before
// any ordinary namespace-scope object defined after this header in a source file, so such objects
// may copy it.
inline const std::string CODE_IM = "IM";
inline const std::string CODE_BOARD = "BOARD";
inline const std::string CODE_FINISH_CLASS_REQUEST = "00";
// The leading zero is part of the code: text made from the integer 1 is "1" and would not match.
inline const std::string CODE_DRAW = "01";
inline const std::string CODE_LINE = "02";
inline const std::string CODE_RECTANGLE = "03";
inline const std::string CODE_ELLIPSE = "04";
inline const std::string CODE_TEXT = "05";
inline const std::string CODE_06 = "06";
inline const std::string CODE_ERASER = "07";
// No draw mode, so WaitingMessages does not count it as a board message and keeps it as long as a
// stroke, scroll or board size can be dropped instead.
inline const std::string CODE_CLEAR_DRAW = "08";
inline const std::string CODE_OPEN_DOC = "09";
inline const std::string CODE_PAGE_TURN = "10";
inline const std::string CODE_CLOSE_DOC = "11";
// Together with CODE_SCROLL this is droppable in WaitingMessages like a stroke, though IsDrawMode
// is false for both.
inline const std::string CODE_BOARD_SIZE = "12";
inline const std::string CODE_13 = "13";
inline const std::string CODE_BOARD_SYNC = "14";
inline const std::string CODE_GRANT_DRAW = "15";
inline const std::string CODE_REVOKE_DRAW = "16";
inline const std::string CODE_START_COURSE = "17";
inline const std::string CODE_SPEAKER_REQUEST = "18";
inline const std::string CODE_SPEAKER_ACCEPT = "19";
inline const std::string CODE_SPEAKER_REFUSE = "20";
inline const std::string CODE_DELAY_COURSE = "21";
inline const std::string CODE_22 = "22";
inline const std::string CODE_SPEAKER_CHANGED = "23";
inline const std::string CODE_FINISH_CLASS = "24";
inline const std::string CODE_RECORD_TIME = "25";
inline const std::string CODE_CURRENT_SPEAKER = "26";
inline const std::string CODE_LOCK_SCREEN = "27";
inline const std::string CODE_FRAGMENT = "28";
inline const std::string CODE_AUTO_DELAY = "29";
inline const std::string CODE_RIGHT_TRIANGLE = "30";
inline const std::string CODE_TRIANGLE = "31";
inline const std::string CODE_32 = "32";
inline const std::string CODE_33 = "33";
inline const std::string CODE_34 = "34";
inline const std::string CODE_SCROLL = "35";
inline const std::string CODE_GET_SYSTEM_INFO = "100";
inline const std::string CODE_GET_DEVICE_INFO = "101";
inline const std::string CODE_SYSTEM_INFO = "102";
inline const std::string CODE_DEVICE_INFO = "103";

// True for the eight codes a stroke may carry as its draw mode.
inline bool IsDrawMode(const std::string& code)
{
    // The list cannot become a range check: "06" lies between draw modes without being one, and
    // "30" and "31" stand apart from the rest. A code added here also becomes droppable in
    // WaitingMessages through IsBoardMessage.
    return code == CODE_DRAW || code == CODE_LINE || code == CODE_RECTANGLE || code == CODE_ELLIPSE ||
           code == CODE_TEXT || code == CODE_ERASER || code == CODE_RIGHT_TRIANGLE || code == CODE_TRIANGLE;
}

}  // namespace velqo
