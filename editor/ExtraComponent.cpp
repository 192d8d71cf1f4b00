#include "editor/ExtraComponent.h"

#include "editor/MeterScale.h"
#include "look/ScreenPresence.h"

#include <cmath>

ExtraComponent::ExtraComponent (std::function<float()> sourceToUse)
    : source (std::move (sourceToUse))
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    frames.setImage (FilmStrip::numberFor (artwork::Picture::animation, 0), (int) frameCount);
    frames.setOwner (this);
    startTimer (0, tickMilliseconds);
}

ExtraComponent::~ExtraComponent() = default;

void ExtraComponent::timerCallback (int)
{
    if (mode == loopingMode)
    {
        progress += 0.005f;

        if (progress > 1.0f)
            progress = 0.0f;

        showFrame (currentFrame());
        return;
    }

    if (! source)
        return;

    const auto value = meters::clampReading (source(), 0.0f, 1.0f);

    if (value == progress)
        return;

    progress = value;
    showFrame (currentFrame());
}

void ExtraComponent::showFrame (int frame)
{
    if (frame == requestedFrame || ! ScreenPresence::isOnScreen (*this))
        return;

    const auto from = requestedFrame;
    requestedFrame = frame;

    // The frames are compared at the pixel size they are drawn at, so working
    // out a pair decodes nothing that the paint would not decode anyway, and a
    // known pair decodes nothing at all.
    const auto pixelSize = FilmStrip::pixelAreaOf (getLocalBounds().toFloat(),
                                                   (float) juce::Component::getApproximateScaleFactorForComponent (this))
                               .withZeroOrigin();

    if (pixelSize != changesPixelSize)
    {
        changes.clear();
        changesPixelSize = pixelSize;
    }

    const auto* regions = changes.find (from, frame);

    if (regions == nullptr)
    {
        const auto a = frames.getFrame (from, pixelSize);
        const auto b = frames.getFrame (frame, pixelSize);

        // Until both frames are at hand nothing tells where they differ.
        if (! a.isValid() || ! b.isValid() || b.getWidth() <= 0 || b.getHeight() <= 0)
        {
            repaint();
            return;
        }

        regions = &changes.between (from, frame, a, b);
    }

    if (pixelSize.isEmpty())
        return;

    const auto scaleX = (float) getWidth() / (float) pixelSize.getWidth();
    const auto scaleY = (float) getHeight() / (float) pixelSize.getHeight();

    // Resampling spreads a changed pixel of the frame over its neighbours.
    const auto margin = (int) std::ceil (juce::jmax (1.0f, scaleX, scaleY));

    for (auto region : *regions)
        repaint (region.toFloat()
                     .transformedBy (juce::AffineTransform::scale (scaleX, scaleY))
                     .getSmallestIntegerContainer()
                     .expanded (margin));
}

int ExtraComponent::currentFrame() const
{
    return meters::frameFor (progress, (int) frameCount);
}

void ExtraComponent::paint (juce::Graphics& g)
{
    frames.drawFrame (g, currentFrame(), getLocalBounds().toFloat());
}

void ExtraComponent::visibilityChanged()
{
    if (! isVisible())
        frames.release();

    // Whatever was shown before, the next frame is painted whole.
    requestedFrame = -1;
}
