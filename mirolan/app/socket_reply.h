#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace velqo {

class ClassroomPresenter;
class MirolanApplicationEx;

// The client started straight into a classroom (launch link) hears the
// heartbeat's replies here: "logged in elsewhere" ends this session at once
// (the heartbeat stops, the lesson's channels are left, no classroom opens
// afterwards), tells the user, closes the classroom and restarts the client.
// Connected directly to the session store's heartbeat signal; everything
// runs on the user-interface thread.
class SocketReply : public QObject {
    Q_OBJECT
public:
    static constexpr uint kLoggedInElsewhere = 3;
    static const char kLoggedInElsewhereText[];

    // Neither is owned; the presenter may come later (SetPresenter).
    explicit SocketReply(MirolanApplicationEx* application, ClassroomPresenter* presenter = nullptr);

    void SetPresenter(ClassroomPresenter* presenter);
    // How the client restarts: the application object's Restart unless
    // replaced (tests).
    void SetRestart(std::function<void()> restart);
    // True once the session was taken over: nothing may enter a classroom
    // for it any more.
    bool Revoked() const { return handled_; }

public slots:
    // Values other than 3 mean nothing here. Only the first 3 is acted on:
    // its box runs an event loop in which further replies arrive.
    void OnSocketReply(uint retval);

private:
    QPointer<ClassroomPresenter> presenter_;
    std::function<void()> restart_;
    bool handled_ = false;
};

}  // namespace velqo
