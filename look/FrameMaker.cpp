/*
 * Makes frames of a numbered picture at a requested pixel size, either by decoding the registry's
 * art and scaling it or by asking a substitute, and counts decodes in one array of 256 atomic
 * counters that every copy of the maker updates.
 */
#include "look/FrameMaker.h"

#include "look/MappedImageType.h"
#include "look/Resampler.h"
#include "resources/ImageRegistry.h"

#include <utility>

// The counters sit behind a shared pointer, so the copy captured in animationMaker's lambda
// increments the same array the original reads.
FrameMaker::FrameMaker()
    : counts (std::make_shared<std::array<std::atomic<int>, 256>>())
{
}

FrameMaker::FrameMaker (Substitute toUse)
    : FrameMaker()
{
    substitute = std::move (toUse);
}

juce::Image FrameMaker::scaled (const juce::Image& frame, juce::Rectangle<int> size)
{
    if (! frame.isValid() || frame.getBounds() == size)
        return frame;

    // An opaque art stays opaque: three bytes a pixel to keep, and a paint
    // copies its rows where a frame with alpha is blended pixel by pixel.
    const auto format = frame.getFormat() == juce::Image::RGB ? juce::Image::RGB : juce::Image::ARGB;
    auto result = MappedImageType::image (format, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (result);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (frame, size.toFloat(), juce::RectanglePlacement::stretchToFit);
    return result;
}

juce::Image FrameMaker::argb (juce::Image image)
{
    return image.isValid() && image.getFormat() != juce::Image::ARGB ? image.convertedToFormat (juce::Image::ARGB) : image;
}

juce::Image FrameMaker::make (int number, int frame, juce::Rectangle<int> pixelSize) const
{
    if (substitute)
    {
        countDecode (number);
        return substitute (number, frame, pixelSize);
    }

    const auto art = ImageRegistry::decodeFrame (number, frame);

    // A failed decode returns an invalid image and is not counted here, since make() counts only
    // after a successful decode.
    if (! art.isValid())
        return {};

    countDecode (number);
    return scaled (art, pixelSize);
}

juce::Image FrameMaker::makeAsAnimation (int number, int frame, juce::Rectangle<int> pixelSize) const
{
    // Counted before decoding, unlike make(), so a decode that fails here still counts.
    countDecode (number);

    if (substitute)
        return substitute (number, frame, pixelSize);

    const auto art = argb (ImageRegistry::decodeFrame (number, frame));
    return art.isValid() ? Resampler (art.getBounds(), pixelSize).resample (art) : juce::Image();
}

AnimationFrames::Maker FrameMaker::animationMaker (int number, juce::Rectangle<int> artSize, juce::Rectangle<int> pixelSize) const
{
    // The Resampler is built once for the art and pixel sizes and shared by every call of the
    // returned maker; each call decodes its frame afresh.
    return [maker = *this, number, pixelSize, resampler = std::make_shared<Resampler> (artSize, pixelSize)] (int frame) -> juce::Image {
        maker.countDecode (number);

        if (maker.substitute)
            return maker.substitute (number, frame, pixelSize);

        return resampler->resample (argb (ImageRegistry::decodeFrame (number, frame)));
    };
}

void FrameMaker::countDecode (int number) const
{
    // Numbers outside 0 to 255 are neither counted nor reported, and decodesOf answers 0 for them.
    if (number >= 0 && number < (int) counts->size())
        ++(*counts)[(size_t) number];
}

int FrameMaker::decodesOf (int number) const
{
    return number >= 0 && number < (int) counts->size() ? (*counts)[(size_t) number].load() : 0;
}

int FrameMaker::totalDecodes() const
{
    int total = 0;

    for (auto& count : *counts)
        total += count.load();

    return total;
}
