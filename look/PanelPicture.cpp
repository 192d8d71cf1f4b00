#include "look/PanelPicture.h"

#include "look/FilmStrip.h"
#include "look/MappedImageType.h"
#include "look/NearestStretch.h"
#include "look/PictureStore.h"
#include "look/ScreenPresence.h"

#include <cmath>
#include <utility>

PanelPicture::PanelPicture (juce::Component& ownerToKeep, int keepForMilliseconds)
    : owner (ownerToKeep),
      keepFor (keepForMilliseconds)
{
    jassert (owner.isOpaque());
}

PanelPicture::~PanelPicture()
{
    stopTimer();
    bandStep.stopTimer();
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

    if (whole)
        shownScale = scale;

    // A new look painted beforehand: shown whole by this paint, after what
    // was asked for since its band; a spot the window system asks for while
    // the bands run shows it there alone. At another size or scale than it
    // was painted for it is let go, and the owner painted as usual.
    if (composing != Composing::no)
    {
        const auto pixelsPerPoint = (int) scale;
        const auto size = bounds * pixelsPerPoint;

        if ((float) pixelsPerPoint == scale && picture.getBounds() == size)
        {
            if (whole)
            {
                stopComposing();
                startTimer (keepFor);
            }

            drawStale (pixelsPerPoint, whole ? bounds : g.getClipBounds());
            FilmStrip::drawPixels (g, picture, size, scale, owner.getAlpha());
            return;
        }

        releaseResources();
    }

    // Kept through the drag, however long it lasts; let go a while after the
    // panel is painted whole at the size it came to rest at. A panel whose
    // size the drag left alone (another editor's window) paints as usual.
    if ((SizeSettle::isMoving() || heldForResize) && picture.isValid() && canKeepAt (scale)
        && picture.getBounds() != bounds * (int) scale)
    {
        stopTimer();
        SizeSettle::waitFor (*this);
        drawStretched (g, scale);
        return;
    }

    // At rest nothing is kept, and asking whether the window is seen is left
    // to the paints that could use a picture.
    const auto straight = whole && std::exchange (straightOnce, false);

    if ((! whole && ! picture.isValid()) || straight || ! canKeepAt (scale))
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
        makeRoomFor (size);

    drawStale (pixelsPerPoint, bounds);

    FilmStrip::drawPixels (g, picture, size, scale, owner.getAlpha());
}

void PanelPicture::drawStale (int pixelsPerPoint, juce::Rectangle<int> within)
{
    const auto bounds = owner.getLocalBounds();
    const auto area = bounds.getIntersection (within);

    if (area.isEmpty() || valid.containsRectangle (area))
        return;

    juce::RectangleList<int> stale (area);
    stale.subtract (valid);

    // Counted as painted before the paint: a part may ask for a repaint
    // while it is painted (the stars brought to a later frame repaint the
    // tiles that changed beyond the clip), and that area must stay stale.
    if (area == bounds)
        valid = bounds;
    else
        valid.add (area);

    juce::Graphics pictureGraphics (picture);
    pictureGraphics.addTransform (juce::AffineTransform::scale ((float) pixelsPerPoint));
    pictureGraphics.getInternalContext().clipToRectangleList (stale);
    owner.paintEntireComponent (pictureGraphics, true);
}

void PanelPicture::composeNextWhole()
{
    // At the scale the panel was last shown whole at, in a window seen, and
    // not while a picture stands in stretched for a drag.
    if (shownScale <= 0.0f || ! canKeepAt (shownScale) || SizeSettle::isMoving() || heldForResize)
    {
        stopComposing();
        paintNextWholeStraight();
        owner.repaint();
        return;
    }

    // Pixels kept from a recent paint are reused; fresh ones have their pages
    // given memory on a worker, ahead of the bands that paint into them.
    const auto pixelsPerPoint = (int) shownScale;
    makeRoomFor (owner.getLocalBounds() * pixelsPerPoint);
    PictureStore::getInstance()->populateSoon (picture);

    stopTimer();
    straightOnce = false;
    composing = Composing::bands;
    composedRows = 0;
    sweeps = 0;
    bandStep.startTimer (bandMilliseconds);
}

void PanelPicture::composeNextBand()
{
    const auto bounds = owner.getLocalBounds();
    const auto pixelsPerPoint = (int) shownScale;

    if (composing != Composing::bands || pixelsPerPoint <= 0 || picture.getBounds() != bounds * pixelsPerPoint)
    {
        // Resized or let go meanwhile: the owner is painted whole, as usual.
        if (composing == Composing::bands)
            owner.repaint();

        stopComposing();
        return;
    }

    if (bandsWaitWhile && bandsWaitWhile())
        return;

    const auto rows = juce::jmax (1, pixelsPerBand / juce::jmax (1, bounds.getWidth() * pixelsPerPoint * pixelsPerPoint));
    const auto band = bounds.withTop (composedRows).withHeight (juce::jmin (rows, bounds.getHeight() - composedRows));
    drawStale (pixelsPerPoint, band);
    composedRows = band.getBottom();

    if (composedRows < bounds.getHeight())
        return;

    // Parts that changed behind the bands (the stars move on) are painted
    // again a band at a time while they are more than a band, a few times
    // at most: the paint that shows the picture paints the rest.
    juce::RectangleList<int> stale (bounds);
    stale.subtract (valid);
    long long stalePixels = 0;

    for (const auto& r : stale)
        stalePixels += (long long) r.getWidth() * r.getHeight() * pixelsPerPoint * pixelsPerPoint;

    if (stalePixels > pixelsPerBand && ++sweeps < mostSweeps)
    {
        composedRows = stale.getBounds().getY();
        return;
    }

    // Whole: the one repaint that shows it is let through, the picture still
    // counted as painted.
    bandStep.stopTimer();
    composing = Composing::shown;
    const auto painted = valid;
    owner.repaint();
    valid = painted;
}

void PanelPicture::stopComposing()
{
    bandStep.stopTimer();
    composing = Composing::no;
}

void PanelPicture::keepBeforeResize (juce::Rectangle<int> newBounds)
{
    const auto bounds = owner.getLocalBounds();

    if (newBounds.getWidth() == bounds.getWidth() && newBounds.getHeight() == bounds.getHeight())
        return;

    // Already standing in for a drag: its picture is the one to stretch.
    if ((SizeSettle::isMoving() || heldForResize) && picture.isValid())
        return;

    // Only what was shown whole, at the scale it was shown at, and only for a
    // change that keeps the shape (within a pixel): another layout's panel
    // would show the old one distorted.
    if (shownScale <= 0.0f || ! canKeepAt (shownScale) || newBounds.isEmpty())
        return;

    if (! sameShape (bounds, newBounds))
        return;

    // A picture kept from a recent whole paint is current but for the areas
    // asked for since; at rest the panel is painted into one at the size it
    // is shown, every frame there at that size.
    // Made for this size alone: the drag stretches it and never paints into
    // it at another size.
    const auto pixelsPerPoint = (int) shownScale;
    const auto size = bounds * pixelsPerPoint;

    if (picture.getBounds() != size)
        makeRoomFor (size, Room::exact);

    // A new look being painted is shown stretched, whole.
    stopComposing();
    drawStale (pixelsPerPoint, bounds);
    stopTimer();
    heldForResize = true;
    SizeSettle::waitFor (*this);
}

bool PanelPicture::sameShape (juce::Rectangle<int> from, juce::Rectangle<int> to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;

    const auto heightAtShape = (double) from.getHeight() * to.getWidth() / from.getWidth();
    return std::abs (heightAtShape - to.getHeight()) <= 1.0;
}

bool PanelPicture::standsInFor (juce::Rectangle<int> newBounds) const
{
    return heldForResize && picture.isValid() && shownScale > 0.0f
           && sameShape (picture.getBounds() / juce::jmax (1, (int) shownScale), newBounds);
}

void PanelPicture::makeRoomFor (juce::Rectangle<int> size, Room room)
{
    // A window dragged larger comes to a new size at every step; pages of a
    // fresh picture cost more than painting into them. Opaque, so three bytes
    // a pixel: a quarter less to keep and to copy. Painted whole at once, so
    // on large pages where the system has them: on a virtual machine the
    // first touch of each small page was most of a drag's first step at a
    // display scale of 2.
    const auto grown = [room] (int have, int need) { return juce::jmax (have, room == Room::toGrow ? need + need / 2 : need); };

    if (pixels.getWidth() < size.getWidth() || pixels.getHeight() < size.getHeight())
        pixels = MappedImageType::image (juce::Image::RGB, grown (pixels.getWidth(), size.getWidth()), grown (pixels.getHeight(), size.getHeight()),
                                         false, MappedImageType::Pages::large);

    picture = pixels.getClippedImage (size);
    valid.clear();
}

void PanelPicture::drawStretched (juce::Graphics& g, float scale)
{
    // To the nearest pixel: the renderer's own scaled drawing, even
    // unfiltered, costs several times as much. Where the renderer's pixels
    // can be reached, straight into them, only within the clip (the meters
    // and stars still ask for their spots between steps): no pixels of our
    // own, whose fresh pages were most of a drag's first step, and no copy.
    const auto size = (owner.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();

    if (owner.getAlpha() >= 1.0f && neareststretch::drawOnto (g, picture, owner.getLocalBounds()))
        return;

    // Elsewhere once per size into pixels kept through the drag, and copied
    // from there. Room is made for the largest size the screen allows, so
    // that a window dragged larger touches only the pages it grows into.
    if (stretched.getBounds() != size)
    {
        if (stretchPixels.getWidth() < size.getWidth() || stretchPixels.getHeight() < size.getHeight())
        {
            auto room = size;

            if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (owner.getScreenBounds()))
                room = room.getUnion ((display->totalArea.toFloat() * scale).getSmallestIntegerContainer().withZeroOrigin());

            stretched = {};
            stretchPixels = MappedImageType::image (juce::Image::RGB, room.getWidth(), room.getHeight(), false);
        }

        stretched = neareststretch::stretchedInto (picture, size, stretchPixels);
    }

    FilmStrip::drawPixels (g, stretched, size, scale, owner.getAlpha());
}

void PanelPicture::sizeSettled()
{
    heldForResize = false;
    stretched = {};
    stretchPixels = {};

    // Painted whole at the size it came to rest at, into a picture of that size.
    owner.repaint();
}

// While the bands of a new look are painted the window keeps the old one:
// an area asked for is only painted again into the picture before it shows.
bool PanelPicture::invalidateAll()
{
    valid.clear();
    askedWhole = true;
    return composing != Composing::bands;
}

bool PanelPicture::invalidate (const juce::Rectangle<int>& area)
{
    valid.subtract (area);
    askedWhole = askedWhole || area.contains (owner.getLocalBounds());
    askedSpan = askedSpan.isEmpty() ? area : askedSpan.getUnion (area);
    return composing != Composing::bands;
}

void PanelPicture::releaseResources()
{
    stopComposing();
    stopTimer();
    SizeSettle::leave (*this);
    heldForResize = false;
    picture = {};
    pixels = {};
    stretched = {};
    stretchPixels = {};
    valid.clear();
}

void PanelPicture::timerCallback()
{
    // Several megabytes, given back to the system off the message thread.
    releaseResources();
    PictureStore::getInstance()->returnFreedMemorySoon();
}
