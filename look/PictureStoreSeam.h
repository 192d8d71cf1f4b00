#pragma once

#include "look/FrameMaker.h"

#include <functional>

/** What only tests, benchmarks and tools change or read in the picture
    store: how frames are made and memory given back, the budget, and counts
    of its inner work. Message thread only.
*/
class PictureStoreSeam
{
public:
    /** Frames come from the substitute (empty: from the art again). Numbers
        then never share frames. Drops every frame, size and count. */
    static void setFrameMaker (FrameMaker::Substitute);

    /** What gives freed memory back (empty: the allocator's own). */
    static void setMemoryReturner (std::function<void()>);

    static void setBudget (size_t);
    static size_t getBudget();

    /** Frames made of a number (or of all) since the maker was last set. */
    static int decodes (int number);
    static int totalDecodes();

    /** Frames asked for since the start, and of those the ones that could not
        be given (an art that would not decode): a paint whose misses stay
        at 0 showed every picture it drew. */
    static int misses();

    /** Frames in the cache. */
    static int frameCount();

    /** Frames being made by prepare that have not reached the store yet. */
    static int preparingCount();

    /** Animations at some size that a player still shows. */
    static int animationCount();

private:
    PictureStoreSeam() = delete;
};
