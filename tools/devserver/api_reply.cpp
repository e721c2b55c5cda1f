/*
 * Builds the ready-made answers: the refusals all go through ErrorReply, which serializes a filled
 * Envelope, while SuccessReply uses the Reply template.
 */
#include "tools/devserver/api_reply.h"

#include <QString>

namespace velqo {

HttpAnswer SuccessReply()
{
    return Reply(Envelope());
}

HttpAnswer ErrorReply(int32_t code, const std::string& message, int http_status)
{
    // Not sent through Reply, which would set hasError, code and message back to success.
    Envelope envelope;
    envelope.hasError = true;
    envelope.code = code;
    envelope.message = message;
    StructJsonWriter writer;
    HttpAnswer answer;
    answer.status = http_status;
    answer.body = writer.Serialize(envelope);
    return answer;
}

HttpAnswer NotLoggedIn()
{
    return ErrorReply(api_code::kNotLoggedIn, "登录已失效，请重新登录");
}

HttpAnswer BadRequest(const std::string& detail)
{
    return ErrorReply(api_code::kBadRequest, "请求参数错误: " + detail);
}

HttpAnswer NotFound(const std::string& what)
{
    return ErrorReply(api_code::kNotFound, what + "不存在");
}

HttpAnswer Forbidden()
{
    return ErrorReply(api_code::kForbidden, "无权访问");
}

HttpAnswer HtmlPage(const std::string& title, const std::string& body_html)
{
    // Only the title is escaped. body_html goes in as markup, so the caller must escape any plain
    // text within it.
    const QString escaped = QString::fromStdString(title).toHtmlEscaped();
    HttpAnswer answer;
    answer.content_type = "text/html; charset=utf-8";
    answer.body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escaped.toStdString() +
                  "</title></head>\n<body>" + body_html + "</body></html>\n";
    return answer;
}

}  // namespace velqo
