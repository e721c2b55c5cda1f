#pragma once

#include <QJsonObject>
#include <QString>

namespace velqo {

class AvCallEngine;

// The device information this participant sends a technical-support peer
// (classroom code "103"): "userid" (the own uid as decimal text) and, for
// "playout", "microphone" and "camera", the engine's devices ("devlist",
// in the order of its device map: "devindex", "devname", "devid", and for
// speakers and microphones "mute" false and "volume", the engine's volume
// of the device in use from 0 to 100, 60 when the engine cannot tell) with
// the one in use ("curdevid").
QJsonObject DeviceInfoRecord(AvCallEngine& engine, unsigned uid);
// The record as indented JSON text.
QString DeviceInfoText(AvCallEngine& engine, unsigned uid);

}  // namespace velqo
