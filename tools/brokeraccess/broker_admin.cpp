/*
 * Sends command lists to the broker's control topic and blocks the caller until the matching
 * answer arrives or the time-out passes. Connect() has to succeed first, since it also subscribes
 * to the topic on which the answers come. The library's own thread runs the three callbacks, which
 * store their results under mutex_ and wake the waiting caller through changed_. An answer finds
 * its request by the tag of the request's first command, and each tag begins with a mark private
 * to this object.
 */
#include "tools/brokeraccess/broker_admin.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <mosquitto.h>

namespace velqo::brokeraccess {

namespace {

constexpr char kCommandTopic[] = "$CONTROL/dynamic-security/v1";
constexpr char kResponseTopic[] = "$CONTROL/dynamic-security/v1/response";

// The responses of an answer's text; empty when it has none.
QJsonArray Responses(const std::string& text)
{
    // No step fails hard: text that is no JSON, a root that is no object, or a missing or mistyped
    // "responses" each lead to an empty array.
    return QJsonDocument::fromJson(QByteArray::fromStdString(text))
        .object()
        .value(QStringLiteral("responses"))
        .toArray();
}

// A mark no other administrator of the broker has.
std::string NewMark()
{
    // Id128 gives 32 hexadecimal digits without braces or dashes. The dot closes the mark, and the
    // request and command numbers follow it.
    return QUuid::createUuid().toString(QUuid::Id128).toStdString() + ".";
}

}  // namespace

BrokerAdmin::BrokerAdmin(std::string host, int port, std::string user, std::string password)
    : host_(std::move(host)),
      port_(port),
      user_(std::move(user)),
      password_(std::move(password)),
      mark_(NewMark())
{
    // The library has to be initialised before any of its other functions is used.
    mosquitto_lib_init();
}

BrokerAdmin::~BrokerAdmin()
{
    // Ends the library's thread while the mutex and the answers its callbacks use still exist.
    Disconnect();
}

// Can be called repeatedly, and also after a Connect() that failed early. The caller must not hold
// mutex_: stopping the loop waits for its thread, which may itself be waiting for that mutex in a
// callback.
void BrokerAdmin::Disconnect()
{
    if (!client_)
        return;
    // The order matters. Disconnecting makes the network loop end, the unforced stop then joins
    // its thread, and only after that may the client be destroyed.
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
    client_ = nullptr;
}

bool BrokerAdmin::Connect(std::string* error)
{
    Disconnect();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // -1 stands for no answer yet. Without the reset, values from an earlier connection would
        // satisfy the waits below at once.
        connect_reason_ = -1;
        subscribed_ = false;
    }
    // With no client id given, the library makes up a random one, which requires the clean session
    // asked for here. The last argument comes back as self in each callback.
    client_ = mosquitto_new(nullptr, true, this);
    if (!client_) {
        *error = "cannot create an MQTT client";
        return false;
    }
    mosquitto_username_pw_set(client_, user_.c_str(), password_.c_str());
    // The callbacks are set before the network thread starts, so the broker's first reply cannot
    // slip past them.
    mosquitto_connect_callback_set(client_, &BrokerAdmin::OnConnect);
    mosquitto_subscribe_callback_set(client_, &BrokerAdmin::OnSubscribe);
    mosquitto_message_callback_set(client_, &BrokerAdmin::OnMessage);
    // Success here means that the connection was opened and the request sent. Whether the broker
    // accepts the user arrives later, through OnConnect.
    if (mosquitto_connect(client_, host_.c_str(), port_, 30) != MOSQ_ERR_SUCCESS ||
        mosquitto_loop_start(client_) != MOSQ_ERR_SUCCESS) {
        *error = "cannot reach the broker at " + host_ + ":" + std::to_string(port_);
        Disconnect();
        return false;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, timeout_, [this] { return connect_reason_ >= 0; });
    // 0 is acceptance, a positive value is the broker's refusal, and -1 is left over when the time
    // ran out.
    if (connect_reason_ != 0) {
        *error = connect_reason_ < 0 ? "the broker did not answer" : "the broker refused the administrator";
        // Disconnect() joins the network thread, which could be blocked on this mutex in a
        // callback.
        lock.unlock();
        Disconnect();
        return false;
    }
    lock.unlock();
    // Subscribed before Connect() returns, so the answer to the first command cannot be published
    // before this client is listening.
    mosquitto_subscribe(client_, nullptr, kResponseTopic, 1);
    lock.lock();
    if (!changed_.wait_for(lock, timeout_, [this] { return subscribed_; })) {
        *error = "the broker did not grant the answers";
        return false;
    }
    return true;
}

bool BrokerAdmin::Run(const QJsonArray& commands, std::vector<std::string>* errors, std::string* error)
{
    QJsonArray responses;
    if (!RunForResponses(commands, &responses, error))
        return false;
    errors->clear();
    // A response without an "error" entry gives an empty string, which stands for success. The
    // list is replaced after an answer has come, so a failed call leaves the caller's old contents
    // alone.
    for (const QJsonValue& response : responses)
        errors->push_back(response.toObject().value(QStringLiteral("error")).toString().toStdString());
    return true;
}

// Needs at least one command, because the answer is recognised by the first command's tag.
bool BrokerAdmin::RunForResponses(const QJsonArray& commands, QJsonArray* responses, std::string* error)
{
    if (!client_) {
        *error = "not connected";
        return false;
    }
    std::string correlation;
    QJsonArray tagged;
    for (int i = 0; i < commands.size(); ++i) {
        QJsonObject command = commands[i].toObject();
        // The second request with two commands is tagged with the mark followed by "2.0" and
        // "2.1". The first of these is what the wait below looks for.
        const std::string tag = mark_ + std::to_string(next_request_) + "." + std::to_string(i);
        if (i == 0)
            correlation = tag;
        command.insert(QStringLiteral("correlationData"), QString::fromStdString(tag));
        tagged.append(command);
    }
    // Counted up even if sending then fails, so no two requests of this object share a tag.
    ++next_request_;
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("commands"), tagged}}).toJson(QJsonDocument::Compact);
    if (mosquitto_publish(client_, nullptr, kCommandTopic, body.size(), body.constData(), 1, false) !=
        MOSQ_ERR_SUCCESS) {
        *error = "cannot send the commands";
        return false;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Searches the stored answers instead of relying on the wake-up, so an answer that came in
    // before the wait began is found too, and one to an older request does not end the wait.
    auto answered = [&] {
        for (const auto& answer : answers_)
            if (answer.first == correlation)
                return true;
        return false;
    };
    if (!changed_.wait_for(lock, timeout_, answered)) {
        *error = "the broker did not answer the commands";
        return false;
    }
    std::string text;
    for (auto& answer : answers_)
        if (answer.first == correlation)
            text = std::move(answer.second);
    // Answers of earlier requests that timed out are waited for no more.
    answers_.clear();
    lock.unlock();
    *responses = Responses(text);
    return true;
}

void BrokerAdmin::OnConnect(mosquitto*, void* self, int reason)
{
    auto* admin = static_cast<BrokerAdmin*>(self);
    std::lock_guard<std::mutex> lock(admin->mutex_);
    admin->connect_reason_ = reason;
    admin->changed_.notify_all();
}

void BrokerAdmin::OnSubscribe(mosquitto*, void* self, int, int count, const int* granted)
{
    auto* admin = static_cast<BrokerAdmin*>(self);
    std::lock_guard<std::mutex> lock(admin->mutex_);
    // In MQTT a granted value of 128 reports a refused subscription; lower values are the granted
    // quality of service. One topic is subscribed, so the first entry decides.
    admin->subscribed_ = count > 0 && granted[0] < 128;
    admin->changed_.notify_all();
}

void BrokerAdmin::OnMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* admin = static_cast<BrokerAdmin*>(self);
    // The payload carries no terminating zero, so it is copied by its length.
    std::string text(static_cast<const char*>(message->payload), static_cast<size_t>(message->payloadlen));
    const QJsonArray responses = Responses(text);
    if (responses.isEmpty())
        return;
    const std::string correlation =
        responses[0].toObject().value(QStringLiteral("correlationData")).toString().toStdString();
    // Compares just the leading characters, since the numbers after the mark differ from request
    // to request.
    if (correlation.compare(0, admin->mark_.size(), admin->mark_) != 0)
        return;  // another administrator's
    std::lock_guard<std::mutex> lock(admin->mutex_);
    admin->answers_.emplace_back(correlation, std::move(text));
    admin->changed_.notify_all();
}

}  // namespace velqo::brokeraccess
