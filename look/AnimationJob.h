#pragma once

#include "look/AnimationFrames.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Makes an animation's frames on a worker until they are all made or nobody
    plays them any more (the frames are let go), checked before each frame. */
class AnimationJob : public juce::ThreadPoolJob
{
public:
    /** Makes the next frame; false once there is nothing more to make. */
    using MakeNext = std::function<bool (AnimationFrames&)>;

    AnimationJob (std::weak_ptr<AnimationFrames> framesToMake, MakeNext makeNextFrame);

    JobStatus runJob() override;

private:
    std::weak_ptr<AnimationFrames> frames;
    MakeNext makeNext;
};
