#include "tools/devserver/dev_server.h"

#include "tools/devserver/body_reader.h"
#include "tools/devserver/endpoint_groups.h"
#include "tools/devserver/endpoint_table.h"
#include "tools/devserver/request_log.h"
#include "tools/devserver/speed_test_page.h"

#include "libbedrock/safe_name.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <httplib.h>

#include <fstream>
#include <memory>

namespace velqo {

namespace {

using httplib::ContentReader;
using httplib::Request;
using httplib::Response;

constexpr std::size_t kFileChunk = 64 * 1024;
constexpr time_t kKeepAliveSeconds = 1;
// Enough for eight addresses at their allowance of connections.
constexpr std::size_t kServingThreads = 128;

std::size_t AnnouncedLength(const Request& request)
{
    const std::string text = request.get_header_value("Content-Length");
    return text.empty() ? 0 : static_cast<std::size_t>(std::strtoull(text.c_str(), nullptr, 10));
}

std::map<std::string, std::string> QueryOf(const Request& request)
{
    std::map<std::string, std::string> query;
    for (const auto& [name, value] : request.params)
        query.emplace(name, value);
    return query;
}

HttpAnswer TooLarge()
{
    return ErrorReply(api_code::kTooLarge, "请求内容过大", 413);
}

HttpAnswer ForBody(BodyOutcome outcome)
{
    switch (outcome) {
        case BodyOutcome::kTooLarge:
            return TooLarge();
        case BodyOutcome::kStoreFailed:
            return ErrorReply(api_code::kServerError, "cannot store the upload", 500);
        case BodyOutcome::kMalformed:
        case BodyOutcome::kRead:
            break;
    }
    return ErrorReply(api_code::kBadRequest, "malformed request body", 400);
}

std::string ContentTypeOf(const std::string& path)
{
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    if (suffix == "png")
        return "image/png";
    if (suffix == "jpg" || suffix == "jpeg")
        return "image/jpeg";
    if (suffix == "pdf")
        return "application/pdf";
    return "application/octet-stream";
}

// The client's courseware uploads come as multipart/mixed whose parts carry
// form-data dispositions; they are read as the form they are. The request
// is the server's own object, handed to this hook as const only.
void AcceptMixedForm(const Request& request)
{
    static const std::string mixed = "multipart/mixed";
    auto& headers = const_cast<httplib::Headers&>(request.headers);
    const auto found = headers.find("Content-Type");
    if (found != headers.end() && found->second.compare(0, mixed.size(), mixed) == 0)
        found->second.replace(0, mixed.size(), "multipart/form-data");
}

// A relative path whose every component is a safe name, or empty.
std::string SafeRelativePath(const std::string& path)
{
    const QStringList parts = QString::fromStdString(path).split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (!IsSafeName(part))
            return std::string();
    }
    return parts.join(QLatin1Char('/')).toStdString();
}

}  // namespace

DevServer::DevServer(ServerContext context, RouteTable routes, BodyLimits limits,
                     ConnectionWarden::Limits pace)
    : context_(std::move(context)),
      routes_(std::move(routes)),
      limits_(limits),
      http_(std::make_unique<httplib::Server>()),
      warden_(pace)
{
    Install();
}

DevServer::~DevServer() = default;

int DevServer::Bind(const std::string& address, int port)
{
    const int bound =
        port == 0 ? http_->bind_to_any_port(address) : (http_->bind_to_port(address, port) ? port : -1);
    if (bound > 0)
        context_.port = bound;
    return bound > 0 ? bound : -1;
}

bool DevServer::Run()
{
    warden_.Start(context_.port);
    const bool served = http_->listen_after_bind();
    warden_.Stop();
    return served;
}

void DevServer::Stop()
{
    http_->stop();
}

std::size_t DevServer::BodyCap(const std::string& path) const
{
    const Endpoint* endpoint = FindEndpointByPath(path);
    return endpoint && endpoint->body == EndpointBody::kMultipart ? limits_.upload : limits_.json;
}

void DevServer::Install()
{
    InstallLimits();
    InstallPace();
    InstallReporting();
    for (const Endpoint& endpoint : EndpointTable())
        InstallEndpoint(endpoint);
    InstallFiles();
    http_->Get(kResetPasswordPath,
               [this](const Request&, Response& response) { Send(ResetPasswordPage(), response); });
    InstallSpeedTest();
}

void DevServer::InstallSpeedTest()
{
    http_->Get(kSpeedTestPath,
               [this](const Request&, Response& response) { Send(SpeedTestPage(), response); });
    http_->Get(kSpeedTestDownloadPath, [this](const Request& request, Response& response) {
        Send(SpeedTestDownload(request.get_param_value("bytes")), response);
    });
    // The body is counted and dropped; the JSON cap bounds it.
    http_->Post(
        kSpeedTestUploadPath, [this](const Request&, Response& response, const ContentReader& reader) {
            std::string body;
            const BodyOutcome outcome = ReadWholeBody(reader, limits_.json, body);
            Send(outcome == BodyOutcome::kRead ? SpeedTestUploaded(body.size()) : ForBody(outcome), response);
        });
}

void DevServer::InstallLimits()
{
    http_->set_payload_max_length(std::max(limits_.json, limits_.upload));
    // Stopping waits for idle kept-alive connections; keep that wait short.
    http_->set_keep_alive_timeout(kKeepAliveSeconds);
    // A reply goes out in two writes (head, body); on a kept-alive connection
    // the second would wait for the client's delayed acknowledgement.
    http_->set_tcp_nodelay(true);
    // An announced body over the cap is refused before any of it is read.
    http_->set_expect_100_continue_handler([this](const Request& request, Response& response) {
        if (AnnouncedLength(request) <= BodyCap(request.path))
            return 100;
        Send(TooLarge(), response);
        return 413;
    });
    http_->set_pre_routing_handler([this](const Request& request, Response& response) {
        warden_.HeadRead(request.remote_addr, request.remote_port);
        if (AnnouncedLength(request) <= BodyCap(request.path)) {
            AcceptMixedForm(request);
            return httplib::Server::HandlerResponse::Unhandled;
        }
        Send(TooLarge(), response);
        return httplib::Server::HandlerResponse::Handled;
    });
}

void DevServer::InstallPace()
{
    // A connection holds a thread for as long as it lasts; the warden lets no
    // address hold more than its allowance, and the pool has room for
    // several addresses' worth besides the callers on this machine.
    http_->new_task_queue = [] { return new httplib::ThreadPool(kServingThreads); };
    http_->set_post_routing_handler([this](const Request& request, Response&) {
        warden_.Answered(request.remote_addr, request.remote_port);
    });
}

void DevServer::InstallReporting()
{
    http_->set_error_handler([this](const Request& request, Response& response) {
        if (response.body.empty() && response.status == 404)
            Send(ErrorReply(api_code::kNotFound, "no such path: " + request.path, 404), response);
    });
    http_->set_logger([](const Request& request, const Response& response) {
        const std::size_t size = response.body.empty() ? response.content_length_ : response.body.size();
        WriteRequestLog(RequestLogLine(request.method, request.path, response.status, response.body, size));
    });
}

void DevServer::InstallEndpoint(const Endpoint& endpoint)
{
    const Endpoint* entry = &endpoint;
    const HttpAnswer wrong_method = ErrorReply(api_code::kMethodNotAllowed, "method not allowed", 405);
    if (endpoint.method == EndpointMethod::kGet) {
        http_->Get(endpoint.path, [this, entry](const Request& request, Response& response) {
            Send(Call(*entry, request, nullptr), response);
        });
        http_->Post(endpoint.path,
                    [this, wrong_method](const Request&, Response& response, const ContentReader&) {
                        Send(wrong_method, response);
                    });
        return;
    }
    http_->Post(endpoint.path,
                [this, entry](const Request& request, Response& response, const ContentReader& reader) {
                    Send(Call(*entry, request, &reader), response);
                });
    http_->Get(endpoint.path,
               [this, wrong_method](const Request&, Response& response) { Send(wrong_method, response); });
}

void DevServer::InstallFiles()
{
    const std::string pattern = std::string(kFilesPath) + "(.+)";
    http_->Get(pattern, [this](const Request& request, Response& response) {
        Send(ServeFile(request.matches[1]), response);
    });
}

HttpAnswer DevServer::Call(const Endpoint& endpoint, const Request& request, const ContentReader* reader)
{
    // With its body read, the call is the handler's to work on, for as long
    // as that takes.
    const auto work = [&](ApiRequest call) {
        warden_.Working(request.remote_addr, request.remote_port);
        return Dispatch(endpoint, call.From(request.remote_addr));
    };
    if (reader == nullptr)
        return work(ApiRequest(QueryOf(request), std::string(), {}, {}));
    const bool is_form = request.is_multipart_form_data();
    if (is_form != (endpoint.body == EndpointBody::kMultipart))
        return ErrorReply(api_code::kBadRequest, is_form ? "a JSON body is expected" : "a form is expected",
                          400);
    if (!is_form) {
        std::string body;
        const BodyOutcome outcome = ReadWholeBody(*reader, limits_.json, body);
        if (outcome != BodyOutcome::kRead)
            return ForBody(outcome);
        return work(ApiRequest(QueryOf(request), std::move(body), {}, {}));
    }
    FormReader form(limits_.upload, context_.folder.Temporary());
    const BodyOutcome outcome = form.Read(*reader);
    if (outcome != BodyOutcome::kRead)
        return ForBody(outcome);
    // The form keeps its files until the handler has taken what it wants.
    return work(ApiRequest(QueryOf(request), std::string(), form.fields, form.files));
}

HttpAnswer DevServer::Dispatch(const Endpoint& endpoint, const ApiRequest& request)
{
    const EndpointHandler* handler = routes_.Find(endpoint.key);
    if (handler == nullptr)
        return ErrorReply(api_code::kNotFound, "no handler", 404);
    try {
        return (*handler)(context_, request);
    } catch (const std::exception& error) {
        WriteRequestLog(std::string("handler failed: ") + error.what());
        return ErrorReply(api_code::kServerError, "服务器内部错误", 500);
    }
}

HttpAnswer DevServer::ServeFile(const std::string& relative) const
{
    const std::string safe = SafeRelativePath(relative);
    if (safe.empty() || !QFileInfo(QString::fromStdString(context_.FilePath(safe))).isFile())
        return ErrorReply(api_code::kNotFound, "no such file", 404);
    HttpAnswer answer;
    answer.file = context_.FilePath(safe);
    answer.content_type = ContentTypeOf(safe);
    return answer;
}

void DevServer::Send(const HttpAnswer& answer, Response& response) const
{
    response.status = answer.status;
    // A refusal may come before the request's body was read; what is left of
    // that body must not be taken for the next request of a kept-alive
    // connection.
    if (answer.status >= 400)
        response.set_header("Connection", "close");
    if (answer.file.empty()) {
        response.set_content(answer.body, answer.content_type.c_str());
        return;
    }
    auto stream = std::make_shared<std::ifstream>(answer.file, std::ios::binary);
    const auto size = static_cast<std::size_t>(QFileInfo(QString::fromStdString(answer.file)).size());
    response.set_content_provider(size, answer.content_type.c_str(),
                                  [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      std::string chunk(std::min(length, kFileChunk), '\0');
                                      stream->seekg(static_cast<std::streamoff>(offset));
                                      stream->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                                      const auto got = static_cast<std::size_t>(stream->gcount());
                                      return got > 0 && sink.write(chunk.data(), got);
                                  });
}

}  // namespace velqo
