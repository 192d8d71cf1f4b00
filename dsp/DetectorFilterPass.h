#pragma once

#include "dsp/MSIIR.h"

/** A dynamics section's detector filters over a stereo block in one pass: an
    optional high-pass, the signal plus two bands taken from it, shelves in
    series, an optional pull of each channel towards the channels' mean, and
    an optional closing filter. Every sample goes through all of them before
    the next, so the filters' recursions overlap instead of each waiting for
    the block to pass the one before; each filter does exactly what its own
    block would, so the samples are the same to the bit.
*/
struct DetectorFilterPass
{
    static constexpr int numShelves = 3;

    MSIIR* highPass = nullptr; // left out where null
    MSIIR* bandA = nullptr;
    MSIIR* bandB = nullptr;
    MSIIR* shelves[numShelves] {};
    bool linked = false;
    double link = 0.0; // 0 leaves the channels apart, 1 makes both their mean
    MSIIR* closing = nullptr; // left out where null

    /** Filters the pair in place as the filters in turn would. Returns false,
        leaving the samples untouched, where a filter is bypassed or still
        gliding to a new response: then each runs on its own. */
    bool run (double* left, double* right, int numSamples) const noexcept;
};
