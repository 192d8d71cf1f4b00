#pragma once

#include "look/FrameMaker.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <utility>
#include <vector>

class Resampler;

/** Makes the frames of an animation the art stores as steps, in playing
    order, at a pixel size: it follows the steps at the art's size and scales
    only where a step reaches. The first frame is decoded and scaled whole,
    then each step's blocks are decoded (one decode per frame, as a frame of
    its own would be) and the step back to the first frame takes the pixels it
    needs from that frame, so a cycle decodes every frame once. The resampler's
    pixels do not depend on the region scaled, so each frame is exactly the
    whole frame scaled. An AnimationFrames::StepMaker; used by one job thread.
*/
class StepFollower
{
public:
    StepFollower (int number, juce::Rectangle<int> pixelSize, FrameMaker counter);

    /** The frame (the same canvas each time, brought to it in place), with the
        blocks that changed since the frame before added to `changed`;
        invalid when the art would not decode. */
    juce::Image operator() (int frame, juce::RectangleList<int>& changed);

private:
    using Tiles = std::vector<std::pair<juce::Rectangle<int>, juce::Image>>;

    juce::Image start (int frame);
    bool stepTo (int frame, Tiles&);

    int number;
    juce::Rectangle<int> size;
    FrameMaker counter;
    int firstFrame = -1;
    juce::Image art, canvas;
    std::shared_ptr<Resampler> resampler;
    Tiles backToFirst;
};
