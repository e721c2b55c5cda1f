/*
 * Holds the computer inventory as one flat record of text fields, whose Meta lists the keys in the
 * order the fields are declared. The reply adds nothing to the common envelope. DeviceInfo stands
 * apart: its strings are wide and it has no Meta, so it is no part of the inventory's JSON.
 */
#pragma once

// The computer inventory sent after login, and one audio/video device entry.

#include "libbedrock/api/http_response_base.h"
#include "libbedrock/api/serializable.h"

#include <string>

namespace velqo {

// A field added here must be added to VELQO_META as well, or a writer that walks Meta leaves it
// out. There are no accessors; the fields are set directly.
struct SaveDeviceInfoRequest {
    std::string token;
    std::string computerModel;
    std::string operationSystem;
    std::string processor;
    std::string motherboard;
    std::string ram;
    std::string hardDisk;
    std::string graphicsCard;
    std::string monitor;
    std::string opticalDrive;
    std::string soundCard;
    std::string networkCard;
    std::string battery;
    std::string systemVersion;
    std::string computerName;
    std::string systemInstallationDate;
    std::string systemStartupTime;
    std::string manufacturer;
    std::string systemLanguage;
    std::string systemStructure;
    std::string ipAddress;
    std::string macAddress;
    std::string microphoneEquipment;  // "ok", "not" or empty
    std::string speakerEquipment;
    std::string cameraEquipment;
    std::string tabletDevice;

    VELQO_META(VELQO_KEY(token), VELQO_KEY(computerModel), VELQO_KEY(operationSystem), VELQO_KEY(processor),
               VELQO_KEY(motherboard), VELQO_KEY(ram), VELQO_KEY(hardDisk), VELQO_KEY(graphicsCard),
               VELQO_KEY(monitor), VELQO_KEY(opticalDrive), VELQO_KEY(soundCard), VELQO_KEY(networkCard),
               VELQO_KEY(battery), VELQO_KEY(systemVersion), VELQO_KEY(computerName),
               VELQO_KEY(systemInstallationDate), VELQO_KEY(systemStartupTime), VELQO_KEY(manufacturer),
               VELQO_KEY(systemLanguage), VELQO_KEY(systemStructure), VELQO_KEY(ipAddress),
               VELQO_KEY(macAddress), VELQO_KEY(microphoneEquipment), VELQO_KEY(speakerEquipment),
               VELQO_KEY(cameraEquipment), VELQO_KEY(tabletDevice))
};

class SaveDeviceInfoResponse : public HttpResponseBase {};

// Overrides nothing, so parsing is what JsonSerializableQtImpl provides.
class SaveDeviceInfoResponseEx : public JsonSerializableQtImpl<SaveDeviceInfoResponse> {};

// One entry of an audio/video device list.
struct DeviceInfo {
    // The name comes before the id, which matters when an entry is built as {name, id}.
    std::wstring name;
    std::wstring id;
};

}  // namespace velqo
