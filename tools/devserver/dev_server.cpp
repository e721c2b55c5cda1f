/*
 * Decides from a request's head how it will be answered, and returns an exchange object that takes
 * the body and produces the answer when the body ends. Paths are looked up in the endpoint table
 * first and then among the fixed pages and the files folder. An endpoint's exchange ends in
 * Dispatch, which finds the handler by key and turns its exceptions into an error reply. Opening
 * either returns an exchange, or returns null with the refusal filled in.
 */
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

#include <functional>
#include <memory>

namespace velqo {

namespace {

// Returns 0 when the header is absent or doesn't start with a number, so 0 means "not known" and
// passes the early size checks. The caps given to the exchanges still apply while the body is
// read. A number too large for the type saturates at the maximum and is refused.
uint64_t AnnouncedLength(const HttpCall& call)
{
    const std::string text = call.Header("content-length");
    return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 10);
}

HttpAnswer TooLarge()
{
    return ErrorReply(api_code::kTooLarge, "请求内容过大", 413);
}

// Maps a body that could not be used to its reply: 413 for too large, 500 for a failed store and
// 400 for the rest. kRead is listed with the malformed case, but both callers test for it before
// they come here.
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

// Goes by the last suffix alone, in lower case, and never opens the file: "Page.PNG" gives
// image/png. An unknown suffix is sent as plain bytes.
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
// form-data dispositions; they are read as the form they are.
bool IsForm(const HttpCall& call)
{
    const std::string type = call.Header("content-type");
    // Both tests are "starts with", because the header goes on with parameters such as the
    // boundary.
    return type.rfind("multipart/form-data", 0) == 0 || type.rfind("multipart/mixed", 0) == 0;
}

// A relative path whose every component is a safe name, or empty.
std::string SafeRelativePath(const std::string& path)
{
    const QStringList parts = QString::fromStdString(path).split(QLatin1Char('/'));
    // One refused component empties the whole result. Nothing is trimmed or normalised, so the
    // returned path names exactly what was asked for.
    for (const QString& part : parts) {
        if (!IsSafeName(part))
            return std::string();
    }
    return parts.join(QLatin1Char('/')).toStdString();
}

// A request whose body, if any, is not wanted: what comes is dropped.
class PlainExchange : public HttpExchange {
public:
    explicit PlainExchange(std::function<HttpAnswer()> answer) : answer_(std::move(answer)) {}
    // Returning true lets the body run to its end; the bytes are ignored, and the answer is made
    // only in Finish.
    bool Take(const char*, std::size_t) override { return true; }
    HttpAnswer Finish() override { return answer_(); }

private:
    std::function<HttpAnswer()> answer_;
};

// A body read into memory up to a cap, then answered.
class WholeBodyExchange : public HttpExchange {
public:
    // The cap goes to the body reader, which is what stops a body whose length was not announced
    // or was announced too small.
    WholeBodyExchange(std::size_t cap, std::function<HttpAnswer(std::string)> answer)
        : body_(cap), answer_(std::move(answer))
    {
    }
    bool Take(const char* data, std::size_t size) override { return body_.Take(data, size); }
    HttpAnswer Finish() override
    {
        if (body_.Outcome() != BodyOutcome::kRead)
            return ForBody(body_.Outcome());
        // Moves the text out of the reader, so Finish can give a proper answer only once.
        return answer_(std::move(body_.Text()));
    }

private:
    WholeBody body_;
    std::function<HttpAnswer(std::string)> answer_;
};

// A form whose files go to the temporary folder as they come.
class FormExchange : public HttpExchange {
public:
    FormExchange(std::size_t cap, std::string temporary, const std::string& boundary,
                 std::function<HttpAnswer(FormReader&)> answer)
        : form_(cap, std::move(temporary), boundary), answer_(std::move(answer))
    {
    }
    bool Take(const char* data, std::size_t size) override { return form_.Take(data, size); }
    HttpAnswer Finish() override
    {
        // The form has to be finished before its fields and files are used, since only now is it
        // known whether it ended properly.
        const BodyOutcome outcome = form_.Finish();
        if (outcome != BodyOutcome::kRead)
            return ForBody(outcome);
        // The form keeps its files until the handler has taken what it wants.
        return answer_(form_);
    }

private:
    FormReader form_;
    std::function<HttpAnswer(FormReader&)> answer_;
};

// Builds the concrete exchange and returns it as the base pointer, which is the type the Open
// functions return.
template <typename Exchange, typename... Arguments>
std::unique_ptr<HttpExchange> Make(Arguments&&... arguments)
{
    return std::make_unique<Exchange>(std::forward<Arguments>(arguments)...);
}

}  // namespace

// Members are built in the order the header declares them. The speed-test path reads context_ and
// not the parameter, which has been moved from by then. front_ is declared last, so its callback
// refers to an object whose other members are ready, and it is destroyed first, while those
// members still exist. Keep that order when adding members.
DevServer::DevServer(ServerContext context, RouteTable routes, BodyLimits limits, HttpFront::Limits pace)
    : context_(std::move(context)),
      routes_(std::move(routes)),
      limits_(limits),
      speed_test_file_(context_.folder.Temporary() + "/speed-test.bin"),
      front_([this](const HttpCall& call, HttpAnswer& refusal) { return Open(call, refusal); }, pace)
{
}

DevServer::~DevServer() = default;

int DevServer::Bind(const std::string& address, int port)
{
    const int bound = front_.Bind(address, port);
    // Port 0 asks for a free port, so the context gets the one really bound and not the one
    // requested.
    if (bound > 0)
        context_.port = bound;
    return bound > 0 ? bound : -1;
}

bool DevServer::Run()
{
    // Written before serving starts, so a download can't arrive ahead of the file. A failure is
    // logged and the server runs anyway, since the other paths don't need it.
    if (!WriteSpeedTestFile(speed_test_file_))
        WriteRequestLog("cannot write " + speed_test_file_);
    return front_.Run();
}

void DevServer::Stop()
{
    front_.Stop();
}

// The endpoint table wins over the pages, so a page or file path that is also in the table would
// never reach OpenPage.
std::unique_ptr<HttpExchange> DevServer::Open(const HttpCall& call, HttpAnswer& refusal)
{
    if (const Endpoint* endpoint = FindEndpointByPath(call.path))
        return OpenEndpoint(*endpoint, call, refusal);
    return OpenPage(call, refusal);
}

std::unique_ptr<HttpExchange> DevServer::OpenPage(const HttpCall& call, HttpAnswer& refusal)
{
    // A HEAD is a GET whose body the library leaves out.
    const bool get = call.method == "GET" || call.method == "HEAD";
    if (get && call.path == kResetPasswordPath)
        return Make<PlainExchange>([] { return ResetPasswordPage(); });
    if (get && call.path == kSpeedTestPath)
        return Make<PlainExchange>([] { return SpeedTestPage(); });
    if (get && call.path == kSpeedTestDownloadPath) {
        const auto bytes = call.query.find("bytes");
        const std::string asked = bytes == call.query.end() ? std::string() : bytes->second;
        // The lambda runs later, in Finish, so it holds its own copy of the text. A missing
        // parameter is passed on as empty text.
        return Make<PlainExchange>([this, asked] { return SpeedTestDownload(asked, speed_test_file_); });
    }
    // The body is counted and dropped; the JSON cap bounds it.
    if (call.method == "POST" && call.path == kSpeedTestUploadPath) {
        // Refuses on the announced length before reading anything; the same cap in the exchange
        // covers a body that announced none.
        if (AnnouncedLength(call) > limits_.json) {
            refusal = TooLarge();
            return nullptr;
        }
        return Make<WholeBodyExchange>(limits_.json,
                                       [](std::string body) { return SpeedTestUploaded(body.size()); });
    }
    const std::string files = kFilesPath;
    // The path must be longer than the prefix: the bare prefix names no file and falls through to
    // the 404 below.
    if (get && call.path.size() > files.size() && call.path.compare(0, files.size(), files) == 0) {
        const std::string relative = call.path.substr(files.size());
        return Make<PlainExchange>([this, relative] { return ServeFile(relative); });
    }
    refusal = ErrorReply(api_code::kNotFound, "no such path: " + call.path, 404);
    return nullptr;
}

std::unique_ptr<HttpExchange> DevServer::OpenEndpoint(const Endpoint& endpoint, const HttpCall& call,
                                                      HttpAnswer& refusal)
{
    const bool get = call.method == "GET" || call.method == "HEAD";
    // The first half refuses a GET on a POST endpoint and the reverse. The second half is for
    // other methods: a PUT on a POST endpoint passes the first half, since neither side is a GET,
    // and is stopped by the method test.
    if (get != (endpoint.method == EndpointMethod::kGet) || (!get && call.method != "POST")) {
        refusal = ErrorReply(api_code::kMethodNotAllowed, "method not allowed", 405);
        return nullptr;
    }
    // The handler runs after this function has returned, so the exchange keeps a pointer to the
    // table entry and its own copy of the call. The entry must therefore outlive the request.
    const Endpoint* entry = &endpoint;
    if (endpoint.method == EndpointMethod::kGet) {
        return Make<PlainExchange>([this, entry, call] {
            return Dispatch(*entry, ApiRequest(call.query, std::string(), {}, {}).From(call.peer));
        });
    }
    const bool is_form = IsForm(call);
    // Refuses a mismatch both ways: a form sent to a JSON endpoint, and anything else sent to a
    // form endpoint.
    if (is_form != (endpoint.body == EndpointBody::kMultipart)) {
        refusal = ErrorReply(api_code::kBadRequest,
                             is_form ? "a JSON body is expected" : "a form is expected", 400);
        return nullptr;
    }
    if (is_form)
        return OpenForm(endpoint, call, refusal);
    if (AnnouncedLength(call) > limits_.json) {
        refusal = TooLarge();
        return nullptr;
    }
    return Make<WholeBodyExchange>(limits_.json, [this, entry, call](std::string body) {
        return Dispatch(*entry, ApiRequest(call.query, std::move(body), {}, {}).From(call.peer));
    });
}

// A form is read only for a caller whose session the address shows: a
// stranger's upload is refused before any of it is written.
std::unique_ptr<HttpExchange> DevServer::OpenForm(const Endpoint& endpoint, const HttpCall& call,
                                                  HttpAnswer& refusal)
{
    if (AnnouncedLength(call) > limits_.upload) {
        refusal = TooLarge();
        return nullptr;
    }
    // The session is taken from the query because the form's fields, the other place it could be,
    // have not been read yet.
    const auto token = call.query.find("token");
    if (token == call.query.end() || !context_.Caller(token->second)) {
        refusal = NotLoggedIn();
        return nullptr;
    }
    // Without the boundary the parts can't be told apart, so this is settled before the exchange
    // and its use of the temporary folder begin.
    const std::string boundary = MultipartStream::BoundaryOf(call.Header("content-type"));
    if (boundary.empty()) {
        refusal = ErrorReply(api_code::kBadRequest, "a form without a boundary", 400);
        return nullptr;
    }
    const Endpoint* entry = &endpoint;
    return Make<FormExchange>(
        limits_.upload, context_.folder.Temporary(), boundary, [this, entry, call](FormReader& form) {
            return Dispatch(*entry,
                            ApiRequest(call.query, std::string(), form.fields, form.files).From(call.peer));
        });
}

// The endpoint table and the route table are filled separately, so a known path may have no
// handler; that gives a 404. The text of an exception goes only to the log, and the client gets a
// general message.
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
    // Requiring a regular file refuses folders as well as missing names, both with the same 404 as
    // a refused path.
    if (safe.empty() || !QFileInfo(QString::fromStdString(context_.FilePath(safe))).isFile())
        return ErrorReply(api_code::kNotFound, "no such file", 404);
    HttpAnswer answer;
    // Hands over the path and not the contents, so the file isn't loaded into memory here.
    answer.file = context_.FilePath(safe);
    answer.content_type = ContentTypeOf(safe);
    return answer;
}

}  // namespace velqo
