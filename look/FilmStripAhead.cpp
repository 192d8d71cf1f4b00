#include "look/FilmStrip.h"

#include <utility>
#include <vector>

// Frames asked for ahead of a paint (a meter's tick), and what waits while
// the window is dragged through sizes.

bool FilmStrip::waitsForStillSize()
{
    // Only a size change: a new picture is made at once, whatever the size does.
    if (changed || ! isShowingStandIn() || ! SizeSettle::isMoving())
        return false;

    SizeSettle::waitFor (*this);
    return true;
}

void FilmStrip::sizeSettled()
{
    // What a meter asked for meanwhile is asked for now, at the size shown.
    std::vector<std::function<void()>> ready;

    for (auto it = waiting.begin(); it != waiting.end();)
    {
        if (it->second.size == shownSize && ! it->second.requested && request (it->first))
        {
            ready.push_back (std::move (it->second.call));
            it = waiting.erase (it);
        }
        else
        {
            ++it;
        }
    }

    if (std::exchange (drawnWhileMoving, false))
        repaintTarget();

    for (auto& call : ready)
        if (call)
            call();
}

bool FilmStrip::prepare (int index, std::function<void()> whenReady)
{
    if (index < 0 || index >= frameCount || shownSize.isEmpty() || shownFrame (index).isValid())
        return true;

    hold();

    // Called back once per frame however often it is asked for meanwhile: a
    // meter asks on every tick, and each call back asks again for the frames
    // still missing, so calls kept per ask would multiply with every arrival.
    auto& wait = waiting[index];

    if (wait.size != shownSize)
        wait = { shownSize, {}, false };

    wait.call = std::move (whenReady);

    if (waitsForStillSize() || ! request (index))
        return false;

    waiting.erase (index);
    return true;
}

bool FilmStrip::request (int index)
{
    auto& wait = waiting[index];
    auto* store = PictureStore::getInstance();

    if (wait.requested)
        return store->prepare (number, index, wait.size);

    wait.requested = true;

    const auto arrived = [weak = std::weak_ptr<FilmStrip*> (self), index, size = wait.size] {
        if (const auto alive = weak.lock())
            (*alive)->callBack (index, size);
    };

    return store->prepare (number, index, wait.size, arrived);
}

void FilmStrip::callBack (int index, juce::Rectangle<int> size)
{
    const auto found = waiting.find (index);

    // Asked for again at another size since: that frame's arrival calls back.
    if (found == waiting.end() || found->second.size != size)
        return;

    const auto call = std::move (found->second.call);
    waiting.erase (found);

    if (call)
        call();
}
