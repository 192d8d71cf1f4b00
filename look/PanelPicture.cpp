#include "look/PanelPicture.h"

#include "look/FilmStrip.h"
#include "look/PictureStore.h"
#include "look/ScreenPresence.h"

PanelPicture::PanelPicture (juce::Component& ownerToKeep, int keepForMilliseconds)
    : owner (ownerToKeep),
      keepFor (keepForMilliseconds)
{
    jassert (owner.isOpaque());
}

PanelPicture::~PanelPicture()
{
    stopTimer();
}

bool PanelPicture::canKeepAt (float scale) const
{
    const auto whole = (int) scale;
    return (float) whole == scale && whole > 0 && ! owner.getLocalBounds().isEmpty() && ScreenPresence::isOnScreen (owner);
}

void PanelPicture::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();

    // The clip's bounds alone do not tell: a repaint of spots far apart (the
    // stars across the panel and a meter in a corner) spans the whole panel
    // and draws only those spots. A paint is whole when the window system asked
    // for it, or the panel asked for all of itself.
    const auto whole = g.getClipBounds().contains (bounds) && (askedWhole || ! askedSpan.contains (bounds));
    askedWhole = false;
    askedSpan = {};

    // A size the panel has just come to is painted as it is: while the window
    // is dragged each step is a size of its own, and a picture made for it
    // (megabytes allocated, painted into, then copied) would only be thrown
    // away at the next step. The next whole paint at this size keeps one.
    const auto pixelSize = bounds.toFloat() * scale;
    const auto sizeChanged = ! paintedSize.isEmpty() && paintedSize != pixelSize;
    paintedSize = pixelSize;

    // At rest nothing is kept, and asking whether the window is seen is left
    // to the paints that could use a picture.
    if ((! whole && ! picture.isValid()) || (whole && sizeChanged) || ! canKeepAt (scale))
    {
        releaseResources();
        owner.paintEntireComponent (g, false);
        return;
    }

    if (whole)
        startTimer (keepFor);

    const auto pixelsPerPoint = (int) scale;
    const auto size = bounds * pixelsPerPoint;

    if (picture.getBounds() != size)
    {
        // Opaque, so three bytes a pixel: a quarter less to keep and to copy.
        picture = juce::Image (juce::Image::RGB, size.getWidth(), size.getHeight(), false);
        valid.clear();
    }

    if (! valid.containsRectangle (bounds))
    {
        juce::RectangleList<int> stale (bounds);
        stale.subtract (valid);

        juce::Graphics pictureGraphics (picture);
        pictureGraphics.addTransform (juce::AffineTransform::scale ((float) pixelsPerPoint));
        pictureGraphics.getInternalContext().clipToRectangleList (stale);
        owner.paintEntireComponent (pictureGraphics, true);
        valid = bounds;
    }

    FilmStrip::drawPixels (g, picture, size, scale, owner.getAlpha());
}

bool PanelPicture::invalidateAll()
{
    valid.clear();
    askedWhole = true;
    return true;
}

bool PanelPicture::invalidate (const juce::Rectangle<int>& area)
{
    valid.subtract (area);
    askedWhole = askedWhole || area.contains (owner.getLocalBounds());
    askedSpan = askedSpan.isEmpty() ? area : askedSpan.getUnion (area);
    return true;
}

void PanelPicture::releaseResources()
{
    stopTimer();
    picture = {};
    valid.clear();
}

void PanelPicture::timerCallback()
{
    // Several megabytes, given back to the system off the message thread.
    releaseResources();
    PictureStore::getInstance()->returnFreedMemorySoon();
}
