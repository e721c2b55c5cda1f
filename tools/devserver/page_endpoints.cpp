// The client's web pages (home page, courseware page, reset-password page)
// as small pages of the development backend: they show who is logged in so
// a developer sees the client reach them. The pages' bridge calls come with
// the home page's own work.

#include "tools/devserver/endpoint_groups.h"

#include <QString>

namespace velqo {

namespace {

std::string Escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

std::string Greeting(ServerContext& context, const ApiRequest& request)
{
    const auto caller = context.Caller(request.Query("token"));
    if (!caller)
        return "<p>未登录 (no valid token)</p>";
    return "<p>" + Escaped(caller->name) + "</p>";
}

EndpointHandler Page(const char* title)
{
    return [title](ServerContext& context, const ApiRequest& request) {
        return HtmlPage(title, "<h1>" + Escaped(title) + "</h1>" + Greeting(context, request));
    };
}

}  // namespace

void AddPageEndpoints(RouteTable& routes)
{
    routes.Add(UrlConfigurator::client_homepage, Page("Mirolan 首页"));
    routes.Add(UrlConfigurator::client_homepage_xp, Page("Mirolan 首页"));
    routes.Add(UrlConfigurator::client_courseware_page, Page("Mirolan 课件"));
}

HttpAnswer ResetPasswordPage()
{
    return HtmlPage("Mirolan 找回密码",
                    "<h1>找回密码</h1><p>开发服务器不支持找回密码，请使用 README 中的账号。</p>");
}

}  // namespace velqo
