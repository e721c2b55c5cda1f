/*
 * Moves a target's pos property in an endless small loop. InitAnimation must come first, since it
 * creates the animation and sets its key frames; Start and Stop do nothing without one. The
 * QPointer turns null when the target is destroyed and takes the animation with it, so a later
 * InitAnimation simply creates a new one.
 */
#include "libuiparts/animation_control.h"

#include <QPoint>
#include <QPropertyAnimation>

namespace velqo {

AnimationControl::AnimationControl() = default;
AnimationControl::~AnimationControl() = default;
AnimationControl::AnimationControl(const AnimationControl&) = default;
AnimationControl& AnimationControl::operator=(const AnimationControl&) = default;

void AnimationControl::InitAnimation(QObject* target, int x, int y)
{
    if (!target)
        return;
    if (!rest_set_) {
        x_ = x;
        y_ = y;
        rest_set_ = true;
    }
    if (animation_ && animation_->targetObject() != target) {
        animation_->stop();
        // Deleting clears the QPointer, so the next test creates an animation for the new target.
        delete animation_;
    }
    if (!animation_) {
        // Parented to the target, so it never outlives what it moves.
        animation_ = new QPropertyAnimation(target, QByteArrayLiteral("pos"), target);
        running_ = false;
    }
    animation_->setDuration(500);
    animation_->setLoopCount(-1);
    SetKeyValues();
}

void AnimationControl::SetKeyValues()
{
    const QPoint rest(x_, y_);
    animation_->setStartValue(rest);
    // With rest (100, 50), one 500 ms round passes (97, 48) at 125 ms, (94, 50) at 250 ms and (97,
    // 48) at 375 ms, then ends at rest, so rounds join without a jump.
    animation_->setKeyValueAt(0, rest);
    animation_->setKeyValueAt(0.25, QPoint(x_ - 3, y_ - 2));
    animation_->setKeyValueAt(0.5, QPoint(x_ - 6, y_));
    animation_->setKeyValueAt(0.75, QPoint(x_ - 3, y_ - 2));
    animation_->setKeyValueAt(1, rest);
    animation_->setEndValue(rest);
}

void AnimationControl::Start()
{
    if (!animation_)
        return;
    animation_->start();
    running_ = true;
}

void AnimationControl::Stop()
{
    if (!animation_)
        return;
    // The target stays where the nudge had brought it; it is not moved back to rest.
    animation_->stop();
    running_ = false;
}

bool AnimationControl::GetAnimationState()
{
    // An animation freed with its target no longer runs.
    return running_ && animation_;
}

int AnimationControl::GetX()
{
    return x_;
}

int AnimationControl::GetY()
{
    return y_;
}

}  // namespace velqo
