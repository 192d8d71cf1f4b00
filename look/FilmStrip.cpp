#include "look/FilmStrip.h"

#include <cmath>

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

    release();
    number = newNumber;
    frameCount = newCount;
}

void FilmStrip::release()
{
    shown = {};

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

    if (component != nullptr)
        component->addComponentListener (this);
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

bool FilmStrip::prepare (int index, std::function<void()> whenReady)
{
    if (index < 0 || index >= frameCount || shownSize.isEmpty() || shownFrame (index).isValid())
        return true;

    hold();
    return PictureStore::getInstance()->prepare (number, index, shownSize, std::move (whenReady));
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

    if (area.withZeroOrigin() != shownSize)
    {
        shown = {};
        shownSize = area.withZeroOrigin();
    }

    auto frame = shownFrame (index);

    if (! frame.isValid())
        frame = getFrame (index, shownSize);

    if (! frame.isValid())
        return false;

    keepShown (index, frame);
    drawPixels (g, frame, area, scale, opacity);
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

    shown[0] = { index, pixels };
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
