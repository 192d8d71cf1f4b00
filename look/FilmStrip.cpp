#include "look/FilmStrip.h"

#include "look/NearestStretch.h"
#include "look/Rehearsal.h"

#include <cmath>
#include <utility>

FilmStrip::FilmStrip (int imageNumber, int count)
{
    setImage (imageNumber, count);
}

FilmStrip::~FilmStrip()
{
    setOwner (nullptr);
    release();
}

void FilmStrip::setImage (int imageNumber, int count)
{
    const auto* entry = artwork::ArtworkInventory::find (imageNumber);
    const auto newNumber = entry != nullptr ? imageNumber : 0;
    const auto newCount = entry == nullptr ? 0 : juce::jmin (count > 0 ? count : entry->frames, entry->frames);

    if (newNumber == number && newCount == frameCount)
        return;

    // What is on screen stays there until the new picture's frames are made.
    keepAsStandIn();
    auto before = standIn;
    release();
    number = newNumber;
    frameCount = newCount;
    standIn = std::move (before);
    changed = newNumber != 0 && standIn[0].pixels.isValid();

    if (! changed)
        standIn = {};
}

void FilmStrip::release()
{
    shown = {};
    standIn = {};
    stretchBuffers = {};
    changed = false;
    asked.clear();
    waiting.clear();
    drawnWhileMoving = false;
    LookChange::leave (*this);
    SizeSettle::leave (*this);
    letGoOfPicture();
}

void FilmStrip::letGoOfPicture()
{
    if (! registeredSize.isEmpty())
        PictureStore::getInstance()->notShowing (number, registeredSize, false);

    registeredSize = {};

    if (! holding)
        return;

    holding = false;
    PictureStore::getInstance()->letGo (number);
}

void FilmStrip::hold()
{
    if (holding || ! isValid())
        return;

    PictureStore::getInstance()->hold (number);
    holding = true;
}

void FilmStrip::setOwner (juce::Component* component)
{
    if (owner.getComponent() == component)
        return;

    if (auto* old = owner.getComponent())
        old->removeComponentListener (this);

    owner = component;
    target = component;

    if (component != nullptr)
        component->addComponentListener (this);
}

void FilmStrip::setRepaintTarget (juce::Component* component)
{
    target = component;
}

void FilmStrip::componentVisibilityChanged (juce::Component& component)
{
    if (! component.isVisible())
        release();
}

void FilmStrip::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    owner = nullptr;
}

void FilmStrip::lookChanged()
{
    changed = false;
    repaintTarget();
}

void FilmStrip::repaintTarget()
{
    const auto area = std::exchange (waitingArea, {});

    if (auto* component = target.getComponent())
    {
        if (area.isEmpty())
            component->repaint();
        else
            component->repaint (area);
    }
}

bool FilmStrip::isShowingStandIn() const noexcept
{
    return standIn[0].pixels.isValid();
}

void FilmStrip::keepAsStandIn()
{
    // A stand-in still on screen is older than nothing, newer than none: the
    // frames of a size passed through without being drawn never replace it.
    if (shown[0].pixels.isValid())
        standIn = shown;
}

void FilmStrip::dropStandIn()
{
    standIn = {};
    stretchBuffers = {};
    changed = false;
}

void FilmStrip::showAtSize (juce::Rectangle<int> size)
{
    if (size != shownSize)
    {
        keepAsStandIn();
        shown = {};
        asked.clear();
        shownSize = size;
    }

    if (size == registeredSize || ! holding)
        return;

    auto* store = PictureStore::getInstance();

    if (! registeredSize.isEmpty())
        store->notShowing (number, registeredSize, true);

    registeredSize = size;
    store->showing (number, size);
}

void FilmStrip::askFor (int index)
{
    if (! asked.insert (index).second)
        return;

    hold();
    const auto joined = LookChange::isPending();

    if (joined)
        LookChange::waitFor (*this);

    auto arrived = [weak = std::weak_ptr<FilmStrip*> (self), index, size = shownSize, joined] {
        const auto alive = weak.lock();

        if (alive == nullptr)
            return;

        auto& strip = **alive;
        const auto current = size == strip.shownSize;

        if (current)
        {
            // Kept at once, so the budget cannot take it before the repaint.
            if (auto frame = PictureStore::getInstance()->find (strip.number, index, size); frame.isValid())
                strip.keepShown (index, frame);

            strip.asked.erase (index);
        }

        // A frame of a size left meanwhile (the layout switch resizes the
        // controls) still ends its wait: the new size's frame is waited for
        // on its own.
        if (joined && LookChange::isMember (strip))
            LookChange::arrived (strip);
        else if (current)
            strip.repaintTarget();
    };

    if (PictureStore::getInstance()->prepare (number, index, shownSize, arrived))
    {
        asked.erase (index);

        if (joined)
            LookChange::arrived (*this);
    }
}

juce::Rectangle<int> FilmStrip::getFrameBounds() const noexcept
{
    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr || frameCount <= 0)
        return {};

    return { entry->width, entry->frameHeight() };
}

bool FilmStrip::isLoaded() const
{
    return holding && PictureStore::getInstance()->framesOf (number) > 0;
}

juce::Image FilmStrip::getFrame (int index)
{
    return getFrame (index, {});
}

juce::Image FilmStrip::getFrame (int index, juce::Rectangle<int> pixelSize)
{
    if (index < 0 || index >= frameCount)
        return {};

    hold();
    return PictureStore::getInstance()->fetch (number, index, pixelSize);
}

juce::Rectangle<int> FilmStrip::pixelAreaOf (juce::Rectangle<float> destination, float scale)
{
    const auto left = (int) std::lround (destination.getX() * scale);
    const auto top = (int) std::lround (destination.getY() * scale);
    const auto right = (int) std::lround (destination.getRight() * scale);
    const auto bottom = (int) std::lround (destination.getBottom() * scale);
    return { left, top, right - left, bottom - top };
}

bool FilmStrip::drawFrame (juce::Graphics& g, int index, juce::Rectangle<float> destination, float opacity)
{
    if (index < 0 || index >= frameCount || destination.isEmpty())
        return false;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto area = pixelAreaOf (destination, scale);

    if (area.isEmpty())
        return false;

    hold();
    showAtSize (area.withZeroOrigin());

    auto frame = shownFrame (index);

    if (! frame.isValid())
        frame = PictureStore::getInstance()->find (number, index, shownSize);

    // A new look is shown whole or not at all: until every picture of it is
    // there, the old one stays.
    const auto keepOld = changed && LookChange::isPending();

    if (keepOld)
        LookChange::join (*this);

    if (frame.isValid())
    {
        keepShown (index, frame);

        if (! keepOld)
        {
            dropStandIn();
            drawPixels (g, frame, area, scale, opacity);
            return true;
        }
    }
    else if (waitsForStillSize())
    {
        drawnWhileMoving = true;
    }
    else if (isShowingStandIn() || LookChange::isPending())
    {
        askFor (index);
    }
    else
    {
        // Nothing shown before: the first paint makes what it shows.
        frame = getFrame (index, shownSize);

        if (! frame.isValid())
            return false;

        keepShown (index, frame);
        drawPixels (g, frame, area, scale, opacity);
        return true;
    }

    waitingArea = waitingArea.getUnion (destination.getSmallestIntegerContainer());
    Shown* old = nullptr;

    for (auto& s : standIn)
        if (s.pixels.isValid() && (old == nullptr || s.index == index))
            old = &s;

    if (old == nullptr)
        return false;

    if (Rehearsal::isRehearsal (g))
        return true;

    // Over the same pixels as the frame it stands for: a picture of the old
    // look at the same size is copied as it was shown. At another size it is
    // stretched once, to the nearest pixel, and copied from then on: during a
    // drag every step repaints the whole window with stand-ins, and the
    // renderer's own scaled drawing of the panel's picture alone took tens of
    // milliseconds. Into the same pixels at every step of a drag.
    if (old->pixels.getBounds() != shownSize && old->stretched.getBounds() != shownSize)
        old->stretched = neareststretch::stretchedInto (old->pixels, shownSize, stretchBuffers[(size_t) (old - standIn.data())]);

    drawPixels (g, old->pixels.getBounds() == shownSize ? old->pixels : old->stretched, area, scale, opacity);
    return true;
}

juce::Image FilmStrip::shownFrame (int index) const
{
    for (auto& s : shown)
        if (s.index == index && s.pixels.isValid())
            return s.pixels;

    return {};
}

void FilmStrip::keepShown (int index, const juce::Image& pixels)
{
    if (shown[0].index == index)
        return;

    if (shown[1].index == index)
        std::swap (shown[0], shown[1]);
    else
        shown[1] = std::move (shown[0]);

    shown[0] = { index, pixels, {} };
}

void FilmStrip::drawPixels (juce::Graphics& g, const juce::Image& frame, juce::Rectangle<int> area, float scale, float opacity)
{
    juce::Graphics::ScopedSaveState state (g);
    const auto whole = (int) scale;

    if ((float) whole == scale && whole > 0 && area.getX() % whole == 0 && area.getY() % whole == 0
        && area.getWidth() % whole == 0 && area.getHeight() % whole == 0)
    {
        // Filled rather than drawn: the renderer then copies the frame into each
        // rectangle of a repaint in turn. Drawn as an image, a repaint of many
        // small spots (the stars) is first turned into one outline around them
        // all, row by row, which costs more than copying the pixels.
        g.setFillType (juce::FillType (frame, juce::AffineTransform::translation ((float) area.getX(), (float) area.getY())
                                                  .scaled (1.0f / scale)));
        g.setOpacity (opacity);
        g.fillRect (juce::Rectangle<int> (area.getX() / whole, area.getY() / whole, area.getWidth() / whole,
                                          area.getHeight() / whole));
        return;
    }

    // The frame already has the destination's pixel size: undoing the
    // context's scale lands it on whole pixels, so it is copied, not resampled.
    g.setOpacity (opacity);
    g.drawImageTransformed (frame, juce::AffineTransform::scale (1.0f / scale)
                                       .translated ((float) area.getX() / scale, (float) area.getY() / scale));
}

int FilmStrip::numberFor (artwork::Picture picture, int theme)
{
    const auto wanted = theme == 1 ? artwork::Theme::bright : artwork::Theme::dark;

    for (auto& entry : artwork::ArtworkInventory::all())
        if (entry.picture == picture && (entry.theme == wanted || entry.theme == artwork::Theme::shared))
            return entry.number;

    return 0;
}
