#include "editor/TransitionComponent.h"

TransitionComponent::TransitionComponent()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, true);
}

TransitionComponent::~TransitionComponent() = default;

void TransitionComponent::paintOverChildren (juce::Graphics& g)
{
    if (! (alpha > 0.0f))
        return;

    const auto alphaByte = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (juce::jmin (alpha, 1.0f) * 255.0f));
    g.fillAll (juce::Colours::black.withAlpha (alphaByte));
}

// The owner may rebuild, or even delete, the overlay inside a callback, so the
// call runs on a copy and the repaint only when the overlay still exists.
void TransitionComponent::notify (std::function<void()> callback)
{
    const juce::Component::SafePointer<TransitionComponent> self (this);

    if (callback)
        callback();

    if (self != nullptr)
        self->repaint();
}

bool TransitionComponent::stillHolding() const
{
    return holdBlackWhile && holdBlackWhile()
           && juce::Time::getMillisecondCounterHiRes() - blackSinceMs < longestHoldMilliseconds;
}

void TransitionComponent::timerCallback (int timerID)
{
    switch (timerID)
    {
        case fadeInTimer:
            alpha += 0.1f;

            if (alpha >= 1.0f)
            {
                stopTimer (fadeInTimer);
                startTimer (holdTimer, stepMilliseconds);
                alpha = 1.0f;

                // Nothing beneath black needs painting, and what is rebuilt
                // there is not painted until it shows.
                setOpaque (true);
            }

            repaint();
            break;

        case holdTimer:
            if (! fadedIn)
            {
                fadedIn = true;
                blackSinceMs = juce::Time::getMillisecondCounterHiRes();

                const juce::Component::SafePointer<TransitionComponent> self (this);
                notify (onFadedIn);

                if (self == nullptr)
                    return;
            }

            if (stillHolding())
                break;

            fadedIn = false;
            stopTimer (holdTimer);
            startTimer (fadeOutTimer, stepMilliseconds);
            break;

        case fadeOutTimer:
            alpha -= 0.1f;
            setOpaque (false);

            if (alpha <= 0.0f)
            {
                stopTimer (fadeOutTimer);
                alpha = 0.0f;

                notify (onFadedOut);
                break;
            }

            repaint();
            break;

        default:
            break;
    }
}
