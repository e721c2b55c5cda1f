/*
 * Checks a looping position animation that nudges a widget around its rest position. The animation
 * is a child of the target, which is how the tests find it and why it goes when the target does.
 * The control keeps the first rest position it was given, even for a later target, and its calls
 * must do nothing while no animation exists.
 */
#include "libuiparts/animation_control.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <gtest/gtest.h>

namespace velqo {
namespace {

QList<QPropertyAnimation*> Animations(QObject& target)
{
    return target.findChildren<QPropertyAnimation*>();
}

TEST(AnimationControl, NudgesAroundTheFirstRestPositionAndReusesItsAnimation)
{
    QWidget target;
    AnimationControl control;
    control.Start();
    control.Stop();
    EXPECT_FALSE(control.GetAnimationState());

    control.InitAnimation(&target, 100, 50);
    // Same target again: no second animation is made, and 7, 8 is ignored in favour of 100, 50.
    control.InitAnimation(&target, 7, 8);
    EXPECT_EQ(control.GetX(), 100);
    EXPECT_EQ(control.GetY(), 50);
    const auto animations = Animations(target);
    ASSERT_EQ(animations.size(), 1);
    QPropertyAnimation* animation = animations.at(0);
    EXPECT_EQ(animation->propertyName(), "pos");
    EXPECT_EQ(animation->duration(), 500);
    EXPECT_EQ(animation->loopCount(), -1);
    // Relative to the rest position the offsets are (-3, -2) at the quarters and (-6, 0) halfway.
    const std::vector<std::pair<double, QPoint>> keys = {
        {0, {100, 50}}, {0.25, {97, 48}}, {0.5, {94, 50}}, {0.75, {97, 48}}, {1, {100, 50}}};
    for (const auto& [step, point] : keys)
        EXPECT_EQ(animation->keyValueAt(step).toPoint(), point) << step;

    control.Start();
    EXPECT_TRUE(control.GetAnimationState());
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    // A quarter into the loop the running animation has moved the target
    // (set, not waited for: a busy machine may skip whole loops).
    animation->setCurrentTime(125);
    EXPECT_EQ(target.pos(), QPoint(97, 48));
    control.Stop();
    EXPECT_FALSE(control.GetAnimationState());
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
}

TEST(AnimationControl, AnotherTargetStopsAndFreesTheOldAnimation)
{
    QWidget first;
    QWidget second;
    AnimationControl control;
    control.InitAnimation(&first, 10, 10);
    control.Start();
    QPointer<QPropertyAnimation> old = Animations(first).at(0);
    AnimationControl copy = control;  // shares the animation

    control.InitAnimation(&second, 0, 0);
    // Null without running the event loop, so the old animation was deleted at once.
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(Animations(first).isEmpty());
    ASSERT_EQ(Animations(second).size(), 1);
    // The first rest position, 10, 10, still counts and 0, 0 does not: 10 - 6 = 4, and y stays 10.
    EXPECT_EQ(Animations(second).at(0)->keyValueAt(0.5).toPoint(), QPoint(4, 10));
    EXPECT_FALSE(control.GetAnimationState());
    copy.Start();  // its animation is gone: nothing happens
    copy.Stop();
    EXPECT_FALSE(copy.GetAnimationState());

    // A null target leaves the present animation in place.
    control.InitAnimation(nullptr, 1, 1);
    EXPECT_EQ(Animations(second).size(), 1);
}

TEST(AnimationControl, TheAnimationGoesWithItsTarget)
{
    AnimationControl control;
    {
        QWidget target;
        control.InitAnimation(&target, 3, 4);
        control.Start();
        EXPECT_TRUE(control.GetAnimationState());
    }
    // The target has deleted the running animation, so the control must notice this and not use a
    // stale pointer.
    EXPECT_FALSE(control.GetAnimationState());
    control.Stop();
    control.Start();
    EXPECT_FALSE(control.GetAnimationState());
}

}  // namespace
}  // namespace velqo
