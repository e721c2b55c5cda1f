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

bool MainWindowPresenter::Initialize()
{
    shadow_ = new ShadowWindow(nullptr);
    shadow_->setAccessibleName(QStringLiteral("ShadowWindow"));
    auto* window = new MainWindow(nullptr);
    window->InitializeWindow();
    window->setDropShadowWindow(shadow_);
    shadow_->setWidget(window);
    shadow_->resize(window->width() + kShadowMargin, window->height() + kShadowMargin);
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
