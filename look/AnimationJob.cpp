/*
 * Makes frames one per turn on a pool worker until the pool asks it to exit, the frames are let
 * go, or makeNext returns false.
 */
#include "look/AnimationJob.h"

#include <utility>

AnimationJob::AnimationJob (std::weak_ptr<AnimationFrames> framesToMake, MakeNext makeNextFrame)
    : juce::ThreadPoolJob ("animation frames"),
      frames (std::move (framesToMake)),
      makeNext (std::move (makeNextFrame))
{
}

juce::ThreadPoolJob::JobStatus AnimationJob::runJob()
{
    while (! shouldExit())
    {
        const auto target = frames.lock();

        if (target == nullptr || ! makeNext (*target))
            break;
    }

    return jobHasFinished;
}
