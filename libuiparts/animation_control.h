#pragma once

#include <QPointer>

class QObject;
class QPropertyAnimation;

namespace velqo {

// A repeating nudge of a widget's position around a rest position. The
// animation belongs to its target, so it goes with it; copies share it.
class AnimationControl {
public:
    AnimationControl();
    ~AnimationControl();
    AnimationControl(const AnimationControl&);
    AnimationControl& operator=(const AnimationControl&);

    // The first call fixes the rest position; later calls keep it. A second
    // call on the same target reuses its animation; on another target the
    // old animation is stopped and freed. A null target is ignored.
    void InitAnimation(QObject* target, int x, int y);
    void Start();
    void Stop();
    bool GetAnimationState();
    int GetX();
    int GetY();

private:
    void SetKeyValues();

    QPointer<QPropertyAnimation> animation_;
    bool running_ = false;
    bool rest_set_ = false;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace velqo
