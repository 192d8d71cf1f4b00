/*
 * Installs, for a seam's lifetime, a frame maker in the picture store that paints each requested
 * frame one solid colour, and reads the store's decode and cache counts through PictureStoreSeam.
 * Colours round-trip through colourOf and identify: red holds the picture number, green the frame
 * and blue a fixed mark. The wait helpers pump messages until the store has nothing left in
 * preparation, and waitForNewLook also waits until no LookChange is pending. The destructor
 * removes the maker and puts the default budget back.
 */
#include "PictureSeam.h"

#include "MessagePump.h"
#include "look/AnimationFrames.h"
#include "look/LookChange.h"
#include "look/PictureStoreSeam.h"
#include "resources/ArtworkInventory.h"

#include <atomic>

namespace
{
    // Blue marks a synthetic colour; red and green carry number and frame
    // (the inventory has fewer than 256 numbers and frames per strip).
    constexpr juce::uint8 syntheticMark = 0x5a;

    // Atomic because the maker runs on the store's workers as well as on the message thread.
    std::atomic<int> onMessageThread { 0 };
}

PictureSeam::PictureSeam (bool syntheticFrames)
{
    // An empty maker makes the store decode real artwork, and the counter is left untouched.
    if (! syntheticFrames)
    {
        PictureStoreSeam::setFrameMaker ({});
        return;
    }

    // Reset before installing, so decodesOnMessageThread counts only what was made since this
    // seam.
    onMessageThread = 0;
    PictureStoreSeam::setFrameMaker ([] (int number, int frame, juce::Rectangle<int> size) {
        if (juce::MessageManager::existsAndIsCurrentThread())
            ++onMessageThread;

        // The image is not cleared on creation because the next line fills every pixel.
        juce::Image solid (juce::Image::ARGB, size.getWidth(), size.getHeight(), false);
        solid.clear (solid.getBounds(), colourOf (number, frame));
        return solid;
    });
}

PictureSeam::~PictureSeam()
{
    PictureStoreSeam::setFrameMaker ({});
    // A test may change the budget through PictureStoreSeam; restoring the default keeps it from
    // leaking into the next test.
    PictureStoreSeam::setBudget (PictureStore::defaultBudget);
}

int PictureSeam::decodesOnMessageThread()
{
    return onMessageThread.load();
}

bool PictureSeam::waitForNewLook()
{
    return testpump::until ([] { return PictureStoreSeam::preparingCount() == 0 && ! LookChange::isPending(); });
}

bool PictureSeam::waitUntilComplete (const AnimationFrames& frames)
{
    // Waits in one-second slices so that a failed job ends the wait; a job still running just goes
    // round again.
    while (! frames.waitUntilComplete (1000))
        if (frames.hasFailed())
            return false;

    return true;
}

bool PictureSeam::waitForPrepared()
{
    return testpump::until ([] { return PictureStoreSeam::preparingCount() == 0; });
}

int PictureSeam::decodes (int number) const
{
    return PictureStoreSeam::decodes (number);
}

int PictureSeam::totalDecodes() const
{
    return PictureStoreSeam::totalDecodes();
}

int PictureSeam::cachedFrames (int number) const
{
    return PictureStore::getInstance()->framesOf (number);
}

int PictureSeam::cachedFrames() const
{
    return PictureStoreSeam::frameCount();
}

juce::Colour PictureSeam::colourOf (int number, int frame)
{
    // The casts keep only the low byte: number 3, frame 7 gives (3, 7, 0x5a).
    return juce::Colour ((juce::uint8) number, (juce::uint8) frame, syntheticMark);
}

bool PictureSeam::identify (juce::Colour colour, int& number, int& frame)
{
    // This three-byte Colour constructor makes opaque colours, so a blended or transparent pixel
    // is not identified.
    if (colour.getAlpha() != 0xff || colour.getBlue() != syntheticMark)
        return false;

    number = colour.getRed();
    frame = colour.getGreen();
    return true;
}

juce::Image PictureSeam::makeSyntheticStrip (int number)
{
    const auto* entry = artwork::ArtworkInventory::find (number);

    if (entry == nullptr)
        return {};

    juce::Image strip (juce::Image::ARGB, entry->width, entry->height, false);
    juce::Graphics g (strip);
    // Frames stack vertically; with height 100 and 3 frames they fill rows 0–33, 33–66 and 66–100,
    // and the last one takes the remainder.
    const auto frameHeight = (double) entry->height / entry->frames;

    for (int i = 0; i < entry->frames; ++i)
    {
        const auto top = (int) (i * frameHeight);
        const auto bottom = i + 1 < entry->frames ? (int) ((i + 1) * frameHeight) : entry->height;
        g.setColour (colourOf (number, i));
        g.fillRect (0, top, entry->width, bottom - top);
    }

    return strip;
}
