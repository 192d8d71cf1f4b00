/*
 * Keeps frames in least-recently-used order under a byte budget. `order` holds the entries with
 * the most recent first, and `entries` maps each key to its node in that list. `find` moves a hit
 * to the front, and `insert` adds at the front and then trims from the back. `erase` is the one
 * path that updates `bytes`, the map and the list together.
 */
#include "look/PictureCache.h"

#include "resources/PixelCopy.h"

juce::Image PictureCache::find (const Key& key)
{
    const auto found = entries.find (key);

    if (found == entries.end())
        return {};

    // `splice` relinks the node in place, so the iterator stored in `entries` still points at it.
    order.splice (order.begin(), order, found->second);
    return found->second->image;
}

void PictureCache::insert (const Key& key, const juce::Image& image)
{
    order.push_front ({ key, image });
    entries[key] = order.begin();
    bytes += pixelcopy::bytesOf (image);
    keepWithinBudget (&order.front());
}

void PictureCache::keepWithinBudget (const Entry* keep)
{
    // Oldest first, whatever their size: one budget for the whole process.
    for (auto it = order.end(); bytes > budget && it != order.begin();)
    {
        // Steps back before reading, since `end()` is no entry. The loop stops once the front
        // entry has been checked.
        --it;

        // The frame just inserted is skipped, so it stays even when it alone exceeds the budget.
        if (&*it != keep)
            it = erase (it);
    }
}

std::list<PictureCache::Entry>::iterator PictureCache::erase (std::list<Entry>::iterator it)
{
    bytes -= pixelcopy::bytesOf (it->image);
    entries.erase (it->key);
    // Returns the following node, so the budget loop and `dropIf` can keep walking the list.
    return order.erase (it);
}

bool PictureCache::dropIf (const std::function<bool (const Key&)>& pick)
{
    bool dropped = false;

    for (auto it = order.begin(); it != order.end();)
    {
        if (pick (it->key))
        {
            it = erase (it);
            dropped = true;
        }
        else
        {
            ++it;
        }
    }

    return dropped;
}

void PictureCache::clear()
{
    order.clear();
    entries.clear();
    bytes = 0;
}

int PictureCache::countIf (const std::function<bool (const Key&)>& pick) const
{
    int count = 0;

    for (auto& entry : order)
        if (pick (entry.key))
            ++count;

    return count;
}

void PictureCache::setBudget (size_t newBudget)
{
    budget = newBudget;
    // Passing `nullptr` spares no frame, so a budget of zero empties the cache.
    keepWithinBudget (nullptr);
}
