#include "editor/ExtraComponent.h"

#include "editor/MeterScale.h"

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

        repaint();
        return;
    }

    if (! source)
        return;

    const auto value = meters::clampReading (source(), 0.0f, 1.0f);

    if (value == progress)
        return;

    progress = value;
    repaint();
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
}
