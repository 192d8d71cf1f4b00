#pragma once

#include <tuple>

/** How the picture store names what it keeps. A frame belongs to the picture
    whose decoded frames it shares (its source), at one pixel size. */
namespace picturekeys
{
    using Frame = std::tuple<int, int, int, int>; // source, frame, width, height
    using Size = std::tuple<int, int, int>; // source, width, height
    using Animation = std::tuple<int, int, int, int>; // source, frames, width, height

    inline Size sizeOf (const Frame& key) { return { std::get<0> (key), std::get<2> (key), std::get<3> (key) }; }
}
