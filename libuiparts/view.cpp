/*
 * Holds a presenter pointer without owning it; it is null until set.
 */
#include "libuiparts/view.h"

namespace velqo {

View::View() = default;
View::~View() = default;

Presenter* View::GetPresenter()
{
    return presenter_;
}

void View::SetPresenter(Presenter* presenter)
{
    presenter_ = presenter;
}

}  // namespace velqo
