#pragma once

#include "mirolan/app/mirolan_application.h"

#include <memory>

namespace velqo {

class ClassroomEnterWidget;
class LoginPresenter;
class MainWindow;
class SingleApplication;
class SocketReply;

// The application object main drives. CreateApp makes the Qt application
// object with the single-instance guard and checks the configuration; Run
// takes the login road (or the launch-link road) to the main window.
class MirolanApplicationEx : public MirolanApplication {
public:
    // The first object made becomes the process's application object.
    MirolanApplicationEx(int argc, char** argv);
    ~MirolanApplicationEx() override;

    // The process's application object; made with the given arguments when
    // there is none yet (main passes its own, everyone else none).
    static MirolanApplicationEx* GetInstance(int argc = 0, char** argv = nullptr);

    bool CreateApp() override;
    bool Run() override;

    // Closes the single-instance server, starts a new client process and ends
    // the event loop (exit code 0).
    void Restart();
    // Closes the single-instance server (the login windows do when closed).
    void CloseLocalServer();

    SingleApplication* GetSingleApplication() const { return single_; }

    static const char kMissingFilesText[];
    static const char kAlreadyRunningText[];
    static const char kUnknownRoleText[];

protected:
    // The steps of the run that other parts of the client provide.
    // The launch-link road; its result becomes Run's.
    virtual bool RunFromUrl();
    // The login dialog's result: 1 after a successful login.
    virtual int RunLoginDialog();
    // First use of the courseware upload queue, which loads its saved state.
    virtual void StartCoursewareUploadQueue();
    // Shows the main window and runs the event loop; its result.
    virtual int RunMainWindow();
    // The teacher's classroom a launch link entered, until it closes; the
    // event loop's result.
    virtual int RunLaunchedClassroom();

private:
    bool RunWithLogin();

    SingleApplication* single_ = nullptr;
    // The login dialog lives through the session it opened.
    std::unique_ptr<LoginPresenter> login_;
    // The launch-link road's hearer of heartbeat replies.
    std::unique_ptr<SocketReply> socket_reply_;
};

// Restarts the client through the process's application object (sign-out,
// logged in elsewhere).
void RestartApplication();

// Wires a launch link's entering dialog: the enter reply answers it, and its
// retries go through the retry pass of a main window that is never shown.
void ConnectLaunchEntering(ClassroomEnterWidget* dialog, MainWindow* retry_window);

}  // namespace velqo
