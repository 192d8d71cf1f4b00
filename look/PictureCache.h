#pragma once

#include "look/PictureKeys.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <list>
#include <map>

/** The frames the picture store keeps, by picture, frame and pixel size,
    under one byte budget: past it the least recently used frames go first,
    whatever their size or display scale. Message thread only.
*/
class PictureCache
{
public:
    using Key = picturekeys::Frame;

    /** The frame, now the most recently used; invalid when it is not kept. */
    juce::Image find (const Key&);

    bool contains (const Key& key) const { return entries.count (key) > 0; }

    /** Keeps the frame, then lets the oldest go until the budget holds; the
        frame just kept stays even when it alone is over the budget. */
    void insert (const Key&, const juce::Image&);

    /** Lets go of every frame the test picks; true when one went. */
    bool dropIf (const std::function<bool (const Key&)>&);
    void clear();

    int countIf (const std::function<bool (const Key&)>&) const;
    int size() const noexcept { return (int) order.size(); }
    size_t getBytes() const noexcept { return bytes; }

    void setBudget (size_t);
    size_t getBudget() const noexcept { return budget; }

    /** The budget of every frame of the process, whatever its size. */
    static constexpr size_t defaultBudget = 64u * 1024u * 1024u;

private:
    struct Entry
    {
        Key key;
        juce::Image image;
    };

    void keepWithinBudget (const Entry* keep);
    std::list<Entry>::iterator erase (std::list<Entry>::iterator);

    size_t budget = defaultBudget;
    size_t bytes = 0;
    std::list<Entry> order; // most recently used first
    std::map<Key, std::list<Entry>::iterator> entries;
};
