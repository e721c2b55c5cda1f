#pragma once

#include "libuiparts/model.h"
#include "libuiparts/presenter.h"

namespace velqo {

class MainWindow;
class ShadowWindow;

// Builds window and frames it in a new shadow window (accessible name
// "ShadowWindow", 10 pixels larger each way); the caller owns both.
ShadowWindow* FrameMainWindow(MainWindow* window);

class MainWindowModel : public Model {};

// Makes the one main window of the normal run, frames it in its shadow
// window and shows both; destroying the presenter destroys both.
class MainWindowPresenter : public Presenter {
    Q_OBJECT
public:
    MainWindowPresenter();
    ~MainWindowPresenter() override;

    bool Initialize() override;
    // The shadow first, then the window.
    void Show();
    void Hide();

    ShadowWindow* GetShadowWindow() const { return shadow_; }

private:
    ShadowWindow* shadow_ = nullptr;
};

}  // namespace velqo
