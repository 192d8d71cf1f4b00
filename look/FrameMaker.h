#pragma once

#include "look/AnimationFrames.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

/** Makes the frames of a picture at a pixel size: decoded from the embedded
    art and scaled, or from a substitute a test or tool gives. Touches no
    cache, so it works on any thread; copies share their decode counts, so a
    job made with a copy counts where the store reads.
*/
class FrameMaker
{
public:
    /** Makes a frame of a picture at a pixel size in place of the embedded art. */
    using Substitute = std::function<juce::Image (int number, int frame, juce::Rectangle<int> pixelSize)>;

    FrameMaker();
    explicit FrameMaker (Substitute);

    bool isSubstituted() const noexcept { return static_cast<bool> (substitute); }

    /** The frame decoded and scaled to the pixel size (a still frame, scaled
        for looks); invalid when the art would not decode. Counted. */
    juce::Image make (int number, int frame, juce::Rectangle<int> pixelSize) const;

    /** The frame scaled as an animation's frames are (Resampler), so that it
        can stand in for one unseen. Counted. */
    juce::Image makeAsAnimation (int number, int frame, juce::Rectangle<int> pixelSize) const;

    /** Makes an animation's frames one by one at a pixel size, each counted. */
    AnimationFrames::Maker animationMaker (int number, juce::Rectangle<int> artSize, juce::Rectangle<int> pixelSize) const;

    /** A frame already decoded, scaled as make() scales. */
    static juce::Image scaled (const juce::Image& frame, juce::Rectangle<int> pixelSize);

    /** The image in the format the resampler works on. */
    static juce::Image argb (juce::Image);

    void countDecode (int number) const;
    int decodesOf (int number) const;
    int totalDecodes() const;

private:
    Substitute substitute;
    std::shared_ptr<std::array<std::atomic<int>, 256>> counts;
};
