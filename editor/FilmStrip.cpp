/*
 * Resolves a picture number against the artwork inventory and fetches the strip from the shared
 * PictureStore on the first frame request. It cuts the strip into equal sub-images, kept until the
 * picture changes or release is called.
 */
#include "editor/FilmStrip.h"

FilmStrip::FilmStrip (int imageNumber, int count)
{
    setImage (imageNumber, count);
}

void FilmStrip::setImage (int imageNumber, int count)
{
    const auto* entry = artwork::ArtworkInventory::find (imageNumber);
    const auto newNumber = entry != nullptr ? imageNumber : 0;
    // An unknown number becomes 0 with no frames, so isValid is false; a count of zero or less
    // takes the inventory's.
    const auto newCount = entry == nullptr ? 0 : (count > 0 ? count : entry->frames);

    if (newNumber == number && newCount == frameCount)
        return;

    number = newNumber;
    frameCount = newCount;
    frames.clear();
}

void FilmStrip::release()
{
    frames.clear();
}

void FilmStrip::setRepaintTarget (juce::Component* component)
{
    repaintTarget = component;
}

juce::Rectangle<int> FilmStrip::getFrameBounds() const noexcept
{
    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr || frameCount <= 0)
        return {};

    // The height division truncates: a 1000-pixel strip of 3 frames gives frames 333 high.
    return { entry->width, (int) ((double) entry->height / frameCount) };
}

juce::Image FilmStrip::getFrame (int index)
{
    // Checked before fetching, so a bad index starts no decode.
    if (index < 0 || index >= frameCount)
        return {};

    if (frames.isEmpty())
    {
        const auto strip = PictureStore::getInstance()->fetch (number, repaintTarget.getComponent());

        // Frames stay empty, so the next call asks the store again.
        if (! strip.isValid())
            return {};

        // Frames are windows onto the shared strip: cutting copies no pixels.
        const auto frameHeight = (double) strip.getHeight() / frameCount;

        for (int i = 0; i < frameCount; ++i)
            frames.add (strip.getClippedImage ({ 0, (int) (i * frameHeight), strip.getWidth(), (int) frameHeight }));
    }

    return frames[index];
}

bool FilmStrip::drawFrame (juce::Graphics& g, int index, juce::Rectangle<float> destination, float opacity)
{
    const auto frame = getFrame (index);

    if (! frame.isValid() || destination.isEmpty())
        return false;

    // Restores the opacity after drawing.
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (opacity);
    g.drawImage (frame, destination, juce::RectanglePlacement::stretchToFit);
    return true;
}

int FilmStrip::numberFor (artwork::Picture picture, int theme)
{
    const auto wanted = theme == 1 ? artwork::Theme::bright : artwork::Theme::dark;

    // The first matching entry in inventory order wins.
    for (auto& entry : artwork::ArtworkInventory::all())
        if (entry.picture == picture && (entry.theme == wanted || entry.theme == artwork::Theme::shared))
            return entry.number;

    return 0;
}
