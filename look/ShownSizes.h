#pragma once

#include "look/PictureKeys.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <set>

/** Which pixel sizes of each picture holders show, and the sizes every
    holder has moved away from (the window was resized, the display scale
    changed): their frames are let go once they have been left for a while,
    and frames of them still waiting to be made are not made. Message thread
    only, but for isWanted.
*/
class ShownSizes
{
public:
    using Size = picturekeys::Size;

    void showing (const Size&);

    /** One holder no longer shows the size; when it was the last and the
        holder moved to another size, the size retires from `now`. True
        when it retires. */
    bool notShowing (const Size&, bool sizeLeft, juce::uint32 now);

    bool isShown (const Size& size) const { return shown.count (size) > 0; }

    /** False for a size every holder has left; any thread. */
    bool isWanted (const Size&) const;

    /** The sizes retired at least `after` milliseconds before `now`, no
        longer counted as retiring. */
    std::set<Size> takeRetired (juce::uint32 now, juce::uint32 after);

    bool isRetiring() const noexcept { return ! retired.empty(); }

    /** Forgets the left sizes that are neither retiring nor in `waitedFor`
        (sizes frames are still being made at): nothing can ask about them
        any more, and a long drag leaves hundreds. */
    void forgetLeft (const std::set<Size>& waitedFor);

    void clear();

private:
    std::map<Size, int> shown; // holders showing each size
    std::map<Size, juce::uint32> retired; // when nobody showed it any more
    mutable std::mutex leftLock;
    std::set<Size> left; // left by every holder: not made any more
};
