#pragma once

// Asking technical support for remote help, withdrawing and polling it.

#include "libbedrock/api/http_response_base.h"
#include "libbedrock/api/serializable.h"

#include <cstdint>
#include <string>

namespace velqo {

struct RemoteHelpRequest {
    std::string token;
    std::string assistanceId;
    std::string assistancePwd;
    std::string issue;  // JSON array text of the ticked problems

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, assistanceId)
    VELQO_ACCESSORS(std::string, assistancePwd)
    VELQO_ACCESSORS(std::string, issue)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(assistanceId), VELQO_KEY(assistancePwd), VELQO_KEY(issue))
};

struct CancelRmtHelpRequest {
    std::string token;
    std::string technicalAssistanceUuid;

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, technicalAssistanceUuid)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(technicalAssistanceUuid))
};

struct QueryRmtHelpStateRequest {
    std::string token;
    std::string technicalAssistanceUuid;

    VELQO_ACCESSORS(std::string, token)
    VELQO_ACCESSORS(std::string, technicalAssistanceUuid)
    VELQO_META(VELQO_KEY(token), VELQO_KEY(technicalAssistanceUuid))
};

// data: the id of the help request just created.
class RemoteHelpResponse : public HttpResponseBase {
public:
    std::string data;

    VELQO_ACCESSORS(std::string, data)
    VELQO_REPLY_META()
};

class RemoteHelpResponseEx : public JsonSerializableQtImpl<RemoteHelpResponse> {
public:
    bool Deserialize(const char* text) override;
};

class CancelRmtHelpResponse : public HttpResponseBase {};

class CancelRmtHelpResponseEx : public JsonSerializableQtImpl<CancelRmtHelpResponse> {
public:
    bool Deserialize(const char* text) override;
};

// assistanceStatus 1: still waiting for an answer.
class QueryRmtHelpStateResponse : public HttpResponseBase {
public:
    struct Data {
        int32_t assistanceStatus = 0;

        VELQO_META(VELQO_KEY(assistanceStatus))
    };

    Data data;

    VELQO_ACCESSORS(Data, data)
    VELQO_REPLY_META()
};

// Fails when "data" is not an object.
class QueryRmtHelpStateResponseEx : public JsonSerializableQtImpl<QueryRmtHelpStateResponse> {
public:
    bool Deserialize(const char* text) override;
};

}  // namespace velqo
