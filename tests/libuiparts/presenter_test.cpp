/*
 * Checks how presenter, view and model point at each other. The links are plain pointers set by
 * separate calls in each direction, and a presenter does not delete its view, so whoever creates
 * the objects must also delete them.
 */
#include "libuiparts/dialog.h"
#include "libuiparts/model.h"
#include "libuiparts/presenter.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace velqo {
namespace {

// A presenter following the system's calling order in Initialize.
class SamplePresenter : public Presenter {
public:
    ~SamplePresenter() override
    {
        // The base class leaves the view alive, so this class deletes what its Initialize created.
        // If Initialize never ran, both pointers are null and delete does nothing.
        delete GetView();
        delete GetModel();
    }
    bool Initialize() override
    {
        auto* view = new Dialog;
        if (!view->InitializeWindow())
            return false;
        view->SetPresenter(this);
        SetView(view);
        auto* model = new Model;
        model->SetPresenter(this);
        SetModel(model);
        return true;
    }
};

TEST(Presenter, StartsUnlinkedAndLeavesItsViewAlive)
{
    // QPointer turns null when its object is destroyed, which lets the test see whether the
    // presenter took the view with it.
    QPointer<Dialog> view = new Dialog;
    {
        Presenter presenter;
        EXPECT_EQ(presenter.GetView(), nullptr);
        EXPECT_EQ(presenter.GetModel(), nullptr);
        EXPECT_EQ(presenter.parent(), nullptr);
        EXPECT_TRUE(presenter.Initialize());
        EXPECT_EQ(presenter.GetView(), nullptr) << "the base builds nothing";
        presenter.SetView(view);
        EXPECT_EQ(presenter.GetView(), view.data());
    }
    ASSERT_FALSE(view.isNull()) << "the presenter does not own its view";
    delete view.data();
}

TEST(Presenter, DerivedPresenterLinksViewAndModelBothWays)
{
    SamplePresenter presenter;
    ASSERT_TRUE(presenter.Initialize());
    auto* view = qobject_cast<Dialog*>(presenter.GetView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetPresenter(), &presenter);
    ASSERT_NE(presenter.GetModel(), nullptr);
    EXPECT_EQ(presenter.GetModel()->GetPresenter(), &presenter);
}

TEST(Model, CopiesLinkToTheSamePresenter)
{
    Presenter presenter;
    Model model;
    EXPECT_EQ(model.GetPresenter(), nullptr);
    model.SetPresenter(&presenter);
    // Copying and assigning are checked separately, since they are different functions; both must
    // carry the presenter link over.
    Model copy(model);
    EXPECT_EQ(copy.GetPresenter(), &presenter);
    Model assigned;
    assigned = model;
    EXPECT_EQ(assigned.GetPresenter(), &presenter);
}

}  // namespace
}  // namespace velqo
