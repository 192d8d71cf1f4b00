#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What the preset list shows of a folder: the file rules of the list, apart
    from any widget. */
namespace PresetListing
{
    /** A preset file has the preset extension, in any letter case. */
    bool hasPresetExtension (const juce::File& file);

    /** The Default preset's name, in any letter case. */
    bool isDefaultName (const juce::File& file);

    /** Names beginning with a dot are never listed. */
    bool isHiddenName (const juce::File& file);

    /** The list's order: names without extension, compared without regard to
        case, in the order an exchange sort of n - 1 full passes leaves them.
        That sort exchanges equal neighbours too, so names that differ only in
        case come out in an order that depends on the whole input; this gives
        that same order in O(n log n), reading each name once. */
    juce::Array<juce::File> sortedByName (const juce::Array<juce::File>& files);

    /** The rows of a folder's list from its files in listing order: the presets
        (the preset extension, no leading dot) in the list's order, after the
        Default presets, which stand first in the reverse of the listing order.
        Each name is read once. */
    juce::Array<juce::File> folderRows (const juce::Array<juce::File>& listing);

    /** The heart of sortedByName over plain keys: the positions of the input in
        the order the exchange sort leaves them, for keys that are already ranks
        (equal keys, equal ranks). */
    std::vector<int> exchangeSortOrder (const std::vector<int>& ranks);
}
