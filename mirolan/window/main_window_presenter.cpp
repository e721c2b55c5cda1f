#include "mirolan/window/main_window_presenter.h"

#include "mirolan/window/main_window.h"

#include "libuiparts/shadow_window.h"

namespace velqo {

namespace {

// The shadow window is larger than the window by this on each axis.
const int kShadowMargin = 10;

}  // namespace

MainWindowPresenter::MainWindowPresenter() = default;

MainWindowPresenter::~MainWindowPresenter()
{
    // The shadow does not own the window it frames: both go here.
    delete GetView();
    SetView(nullptr);
    delete shadow_;
    shadow_ = nullptr;
    delete GetModel();
    SetModel(nullptr);
}

ShadowWindow* FrameMainWindow(MainWindow* window)
{
    auto* shadow = new ShadowWindow(nullptr);
    shadow->setAccessibleName(QStringLiteral("ShadowWindow"));
    window->InitializeWindow();
    window->setDropShadowWindow(shadow);
    shadow->setWidget(window);
    shadow->resize(window->width() + kShadowMargin, window->height() + kShadowMargin);
    return shadow;
}

bool MainWindowPresenter::Initialize()
{
    auto* window = new MainWindow(nullptr);
    shadow_ = FrameMainWindow(window);
    window->SetPresenter(this);
    SetView(window);
    SetModel(new MainWindowModel);
    return true;
}

void MainWindowPresenter::Show()
{
    shadow_->show();
    GetView()->show();
}

void MainWindowPresenter::Hide()
{
    shadow_->hide();
    GetView()->hide();
}

}  // namespace velqo
