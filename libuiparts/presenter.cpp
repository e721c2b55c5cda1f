/*
 * Stores a window's view and model as plain pointers, null until set; the base Initialize simply
 * reports success.
 */
#include "libuiparts/presenter.h"

namespace velqo {

Presenter::Presenter() = default;

Presenter::~Presenter() = default;

bool Presenter::Initialize()
{
    return true;
}

QWidget* Presenter::GetView()
{
    return view_;
}

void Presenter::SetView(QWidget* view)
{
    view_ = view;
}

Model* Presenter::GetModel()
{
    return model_;
}

void Presenter::SetModel(Model* model)
{
    model_ = model;
}

}  // namespace velqo
