/*
 * Requests and replies are plain records, wrapped by Ex classes that convert them to or from JSON.
 * A caller fills a writer's record before Serialize, or reads a parser's record after Deserialize.
 * The reply parsers share one behaviour, that of ParseEnvelope, and differ only in the record type
 * they hold.
 */
#pragma once

// Starting and stopping a lesson's server-side recording, and uploading a
// recorded file. Only the envelope of their replies is read.

#include "libbedrock/api/http_response_base.h"
#include "libbedrock/api/serializable.h"

#include <string>

namespace velqo {

// Every field travels as a JSON string, idleLimitSec included.
struct StartRecordRequest {
    std::string token;
    std::string recordId;
    std::string signallingChannelId;
    std::string commChannelId;
    std::string courseUuid;
    std::string idleLimitSec;
    std::string recordRole;
    std::string recordRoleUid;

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, recordId)
    VELQO_ACCESSORS(std::string, signallingChannelId)
    VELQO_ACCESSORS(std::string, commChannelId)
    VELQO_ACCESSORS(std::string, courseUuid)
    VELQO_ACCESSORS(std::string, idleLimitSec)
    VELQO_ACCESSORS(std::string, recordRole)
    VELQO_ACCESSORS(std::string, recordRoleUid)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(recordId), VELQO_KEY(signallingChannelId),
               VELQO_KEY(commChannelId), VELQO_KEY(courseUuid), VELQO_KEY(idleLimitSec),
               VELQO_KEY(recordRole), VELQO_KEY(recordRoleUid))
};

struct StopRecordRequest {
    std::string token;
    std::string courseUuid;

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, courseUuid)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(courseUuid))
};

struct UploadRecordFileRequest {
    std::string token;
    std::string courseUuid;
    std::string file;  // local path of the recorded file

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, courseUuid)
    VELQO_ACCESSORS(std::string, file)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(courseUuid), VELQO_KEY(file))
};

class StartRecordResponse : public HttpResponseBase {
public:
    struct Data {
        std::string recordId;

        VELQO_META(VELQO_KEY(recordId))
    };

    // Parsing never writes here, so recordId keeps its empty default unless a caller sets it.
    Data data;

    VELQO_ACCESSORS(Data, data)
    VELQO_REPLY_META()
};

class StopRecordResponse : public HttpResponseBase {
public:
    struct Data {
        std::string recordId;

        VELQO_META(VELQO_KEY(recordId))
    };

    Data data;

    VELQO_ACCESSORS(Data, data)
    VELQO_REPLY_META()
};

class UploadRecordFileResponse : public HttpResponseBase {
public:
    struct Data {
        std::string fileName;
        std::string fileUrl;

        VELQO_META(VELQO_KEY(fileName), VELQO_KEY(fileUrl))
    };

    Data data;

    VELQO_ACCESSORS(Data, data)
    VELQO_REPLY_META()
};

class StartRecordResponseEx : public JsonSerializableQtImpl<StartRecordResponse> {
public:
    // Returns true for any JSON object, even one that reports an error: {"code":500} stores 500 in
    // code and still returns true.
    bool Deserialize(const char* text) override;
};

class StopRecordResponseEx : public JsonSerializableQtImpl<StopRecordResponse> {
public:
    // An envelope key that is missing or of the wrong type keeps its field's earlier value: after
    // a reply with code 500, {"hasError":false} leaves code at 500.
    bool Deserialize(const char* text) override;
};

// Reads the envelope; the data is never looked at.
class UploadRecordFileResponseEx : public JsonSerializableQtImpl<UploadRecordFileResponse> {
public:
    bool Deserialize(const char* text) override;
};

// The request writers; deserializing is left to a subclass.
class StartRecordRequestEx : public JsonSerializable<StartRecordRequest> {
public:
    // Writes recordId, commChannelId, token and courseUuid; the record's other four fields do not
    // enter the text.
    std::string Serialize() const override;
};

class StopRecordRequestEx : public JsonSerializable<StopRecordRequest> {
public:
    // Unset fields are written as empty strings, so both keys are present in every body.
    std::string Serialize() const override;
};

}  // namespace velqo
