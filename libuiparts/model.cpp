/*
 * Keeps a plain pointer back to a presenter; copying copies the pointer, and destruction leaves
 * the presenter alone.
 */
#include "libuiparts/model.h"

namespace velqo {

Model::Model() = default;
Model::Model(const Model& other) = default;
Model& Model::operator=(const Model& other) = default;
Model::~Model() = default;

Presenter* Model::GetPresenter()
{
    return presenter_;
}

void Model::SetPresenter(Presenter* presenter)
{
    presenter_ = presenter;
}

}  // namespace velqo
