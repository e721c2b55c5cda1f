// The client's web pages (home page, courseware page, reset-password page)
// as small pages of the development backend. The home page (the client's
// current one) and the courseware page talk to the client through its page
// bridge; the older home page only shows who is logged in.

#include "tools/devserver/client_pages.h"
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
    routes.Add(UrlConfigurator::client_homepage_xp,
               [](ServerContext&, const ApiRequest&) { return ClientHomePage(); });
    routes.Add(UrlConfigurator::client_courseware_page,
               [](ServerContext&, const ApiRequest&) { return ClientCoursewarePage(); });
}

HttpAnswer ResetPasswordPage()
{
    return HtmlPage("Mirolan 找回密码",
                    "<h1>找回密码</h1><p>开发服务器不支持找回密码，请使用 README 中的账号。</p>");
}

}  // namespace velqo
