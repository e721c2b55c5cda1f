#pragma once

#include <QtGlobal>

namespace velqo {

class Presenter;

// Plain view base with a presenter link. The windows carry the same link
// through Widget and Dialog, so this class stays inside the library.
class Q_DECL_HIDDEN View {
public:
    View();
    virtual ~View();

    Presenter* GetPresenter();
    void SetPresenter(Presenter* presenter);

private:
    Presenter* presenter_ = nullptr;
};

}  // namespace velqo
