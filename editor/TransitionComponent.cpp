#include "editor/TransitionComponent.h"

#include "look/FilmStrip.h"
#include "look/MappedImageType.h"
#include "look/PictureStore.h"

#include <cmath>

TransitionComponent::TransitionComponent()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, true);
}

TransitionComponent::~TransitionComponent() = default;

void TransitionComponent::paintOverChildren (juce::Graphics& g)
{
    if (picturedRows < 0 && picture.isValid())
    {
        g.fillAll (juce::Colours::black);
        FilmStrip::drawPixels (g, picture, picture.getBounds(), pictureScale);
    }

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

bool TransitionComponent::pictureNextBand()
{
    if (pictured == nullptr || pictured->getWidth() <= 0 || pictured->getHeight() <= 0)
        return true;

    if (picturedRows < 0)
    {
        const auto size = pictureSize();
        makeRoomFor (size);
        picture = pixels.getClippedImage (size);
        picturedRows = 0;
    }

    const auto rows = juce::jmax (1, pixelsPerBand / juce::jmax (1, picture.getWidth()));
    const auto band = juce::Rectangle<int> (0, picturedRows, picture.getWidth(), juce::jmin (rows, picture.getHeight() - picturedRows));

    {
        juce::Graphics g (picture);
        g.reduceClipRegion (band);
        g.addTransform (juce::AffineTransform::scale (pictureScale));

        // What the window shows: the covered component and its children but
        // this overlay.
        pictured->paint (g);

        for (auto* child : pictured->getChildren())
        {
            if (child == this || ! child->isVisible())
                continue;

            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (child->getPosition());

            if (g.reduceClipRegion (child->getLocalBounds()))
                child->paintEntireComponent (g, false);
        }
    }

    picturedRows = band.getBottom();

    if (picturedRows < picture.getHeight())
        return false;

    picturedRows = -1;
    return true;
}

juce::Rectangle<int> TransitionComponent::pictureSize()
{
    // At the pixel size the window shows it, so the fade copies it.
    auto scale = juce::Component::getApproximateScaleFactorForComponent (pictured);

    if (auto* peer = pictured->getPeer())
        scale *= (float) peer->getPlatformScaleFactor();

    pictureScale = juce::jmax (1.0f, std::round (scale * 4.0f) / 4.0f);
    return (pictured->getLocalBounds().toFloat() * pictureScale).getSmallestIntegerContainer();
}

void TransitionComponent::makeRoomFor (juce::Rectangle<int> size)
{
    // The pictures before and after a change of layout share their pixels:
    // pages first touched cost more than painting into them, so the worker
    // gives them their memory while the first bands are painted.
    if (pixels.getWidth() >= size.getWidth() && pixels.getHeight() >= size.getHeight())
        return;

    pixels = MappedImageType::image (juce::Image::RGB, juce::jmax (pixels.getWidth(), size.getWidth()),
                                     juce::jmax (pixels.getHeight(), size.getHeight() + size.getHeight() / 2), false);
    PictureStore::getInstance()->populateSoon (pixels);
}

void TransitionComponent::makeRoomAhead()
{
    if (pictured != nullptr && pictured->getWidth() > 0 && pictured->getHeight() > 0)
        makeRoomFor (pictureSize());
}

void TransitionComponent::letPictureGo (bool withPixels)
{
    picture = {};
    picturedRows = -1;

    if (withPixels)
        pixels = {};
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
            // The picture first, a band a step, the old look on screen meanwhile.
            if (pictured != nullptr && alpha <= 0.0f && (picturedRows >= 0 || ! picture.isValid()))
            {
                if (! pictureNextBand())
                {
                    // Counted from now: a band that took longer than a step
                    // would otherwise have the next one called at once, in
                    // the same message.
                    startTimer (fadeInTimer, stepMilliseconds);
                    break;
                }

                // Shown only now, opaque: what it covers is not painted again.
                setOpaque (true);
                setVisible (true);
            }

            alpha += 0.1f;

            if (alpha >= 1.0f)
            {
                stopTimer (fadeInTimer);
                startTimer (holdTimer, stepMilliseconds);
                alpha = 1.0f;

                // Nothing beneath black needs painting, and what is rebuilt
                // there is not painted until it shows.
                setOpaque (true);
                letPictureGo (false);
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

            // What was rebuilt, pictured a band a step behind the black.
            if (pictured != nullptr && ! pictureNextBand())
            {
                startTimer (holdTimer, stepMilliseconds);
                break;
            }

            fadedIn = false;
            stopTimer (holdTimer);
            startTimer (fadeOutTimer, stepMilliseconds);
            break;

        case fadeOutTimer:
            // Lightening before its picture was whole: over what lies beneath.
            if (picturedRows >= 0)
                letPictureGo (true);

            alpha -= 0.1f;
            setOpaque (picture.isValid());

            if (alpha <= 0.0f)
            {
                stopTimer (fadeOutTimer);
                alpha = 0.0f;
                letPictureGo (true);
                setOpaque (false);

                // Gone with its picture: what it covered is painted once, whole.
                if (pictured != nullptr)
                    setVisible (false);

                notify (onFadedOut);
                break;
            }

            repaint();
            break;

        default:
            break;
    }
}
