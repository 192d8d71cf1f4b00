/*
 * Counts the holders of each size in shown. When the last holder leaves a size it moved away from,
 * the size goes into retired with a time and into left. Showing a size again takes it back out of
 * both. Only left is read from other threads, so only it is locked.
 */
#include "look/ShownSizes.h"

void ShownSizes::showing (const Size& size)
{
    ++shown[size];
    retired.erase (size);

    const std::lock_guard<std::mutex> lock (leftLock);
    left.erase (size);
}

bool ShownSizes::notShowing (const Size& size, bool sizeLeft, juce::uint32 now)
{
    const auto found = shown.find (size);

    // A size never shown, or still shown by another holder, stays as it is; only this holder's
    // leaving is counted.
    if (found == shown.end() || --found->second > 0)
        return false;

    shown.erase (found);

    if (! sizeLeft)
        return false;

    retired[size] = now;

    const std::lock_guard<std::mutex> lock (leftLock);
    left.insert (size);
    return true;
}

bool ShownSizes::isWanted (const Size& size) const
{
    const std::lock_guard<std::mutex> lock (leftLock);
    return left.count (size) == 0;
}

std::set<ShownSizes::Size> ShownSizes::takeRetired (juce::uint32 now, juce::uint32 after)
{
    std::set<Size> due;

    for (auto it = retired.begin(); it != retired.end();)
    {
        // The difference is unsigned, so ages stay right when the millisecond counter wraps.
        if (now - it->second >= after)
        {
            due.insert (it->first);
            it = retired.erase (it);
        }
        else
        {
            ++it;
        }
    }

    return due;
}

void ShownSizes::forgetLeft (const std::set<Size>& waitedFor)
{
    const std::lock_guard<std::mutex> lock (leftLock);

    for (auto it = left.begin(); it != left.end();)
        it = retired.count (*it) > 0 || waitedFor.count (*it) > 0 ? std::next (it) : left.erase (it);
}

void ShownSizes::clear()
{
    shown.clear();
    retired.clear();

    const std::lock_guard<std::mutex> lock (leftLock);
    left.clear();
}
