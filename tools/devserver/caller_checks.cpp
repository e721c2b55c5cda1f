/*
 * Resolves a call's token to an account and checks single values. A failed caller lookup or
 * Required leaves the reply to send in refusal, which stays untouched on success; NumberIn leaves
 * the reply to its caller.
 */
#include "tools/devserver/caller_checks.h"

#include <QString>

namespace velqo {

std::optional<AccountRow> CallerOf(ServerContext& context, const std::string& token, HttpAnswer& refusal)
{
    auto caller = context.Caller(token);
    if (!caller)
        refusal = NotLoggedIn();
    return caller;
}

std::optional<AccountRow> QueryCaller(ServerContext& context, const ApiRequest& request, HttpAnswer& refusal)
{
    return CallerOf(context, request.Query("token"), refusal);
}

std::optional<AccountRow> FormCaller(ServerContext& context, const ApiRequest& request, HttpAnswer& refusal)
{
    return CallerOf(context, request.Field("token"), refusal);
}

bool Required(const std::string& value, const char* name, HttpAnswer& refusal)
{
    if (!value.empty())
        return true;
    refusal = BadRequest(std::string(name) + " is missing");
    return false;
}

std::optional<int64_t> NumberIn(const std::string& text, int64_t low, int64_t high)
{
    // Tells a real 0 from text that is no number or does not fit 64 bits. Within 1 to 50, "50"
    // gives 50, while "51" and "5x" give nullopt.
    bool ok = false;
    const qlonglong number = QString::fromStdString(text).toLongLong(&ok);
    if (!ok || number < low || number > high)
        return std::nullopt;
    return number;
}

}  // namespace velqo
