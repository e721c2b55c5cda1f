#pragma once

// The first steps most handlers share: read the call, find who makes it.

#include "tools/devserver/api_reply.h"
#include "tools/devserver/api_request.h"
#include "tools/devserver/server_context.h"

#include <optional>
#include <string>

namespace velqo {

// The caller named by token; on failure refusal holds the reply.
std::optional<AccountRow> CallerOf(ServerContext& context, const std::string& token, HttpAnswer& refusal);

// Reads a JSON body into record (which has a token field) and finds its
// caller; on failure refusal holds the reply.
template <typename Record>
std::optional<AccountRow> ReadCall(ServerContext& context, const ApiRequest& request, Record& record,
                                   HttpAnswer& refusal)
{
    if (const auto error = request.ReadJson(record)) {
        refusal = BadRequest(*error);
        return std::nullopt;
    }
    return CallerOf(context, record.token, refusal);
}

// The caller of a GET call ("token" in the query) or of a form ("token"
// field).
std::optional<AccountRow> QueryCaller(ServerContext& context, const ApiRequest& request, HttpAnswer& refusal);
std::optional<AccountRow> FormCaller(ServerContext& context, const ApiRequest& request, HttpAnswer& refusal);

// A value that must not be empty; on failure refusal names it.
bool Required(const std::string& value, const char* name, HttpAnswer& refusal);

// A decimal number within [low, high]; nullopt for anything else.
std::optional<int64_t> NumberIn(const std::string& text, int64_t low, int64_t high);

}  // namespace velqo
