#pragma once

namespace velqo {

class Presenter;

// Data of a window; links back to its presenter without owning it. A copy
// links to the same presenter.
class Model {
public:
    Model();
    Model(const Model& other);
    Model& operator=(const Model& other);
    virtual ~Model();

    Presenter* GetPresenter();
    void SetPresenter(Presenter* presenter);

private:
    Presenter* presenter_ = nullptr;
};

}  // namespace velqo
