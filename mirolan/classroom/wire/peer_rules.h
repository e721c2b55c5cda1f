// What the receiving side accepts from a peer before acting on it: which
// courseware ids may name a request or a folder, and the ranges of the
// numbers peers send. Who may send which code is the receiver's rule table
// (PraseMsgManager::Rules).
#pragma once

#include <QJsonValue>

#include <string>

namespace velqo {

// A uid sent as a number or as decimal text; 0 when it is neither.
uint PeerUid(const QJsonValue& value);

// A member's system and devices are for technical support alone: only
// that role may ask about them ("100", "101") or choose a member's devices
// ("103"), and only a technical-support window takes the answers ("102",
// "103").
bool MayAskForDeviceInformation(int role);

// The most a member's system or device information may hold, in bytes.
constexpr int kMaxDeviceAnswerBytes = 16 * 1024;

// A courseware id as the backend gives them (uuid characters: letters,
// digits, "-" and "_", at most kMaxCoursewareIdLength); "whiteboard" passes.
constexpr int kMaxCoursewareIdLength = 64;
bool IsPeerCoursewareId(const std::string& id);

// Board sizes a peer may announce; a size outside keeps the previous scale.
constexpr int kMaxPeerBoardSide = 16384;
bool IsPeerBoardSize(int width, int height);

// A lesson extension from a peer, in minutes.
constexpr int kMaxPeerDelayMinutes = 240;
// Elapsed lesson time a peer may announce, in milliseconds (a day).
constexpr int kMaxPeerDurationMs = 24 * 60 * 60 * 1000;

}  // namespace velqo
