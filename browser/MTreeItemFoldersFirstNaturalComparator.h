#pragma once

#include <map>

class MTreeViewItem;

/** The order of the sub-folders of a folder in the preset tree: existing
    folders first, then names compared naturally (digit runs by their value,
    everything else without regard to letter case). Whether an item's folder
    exists is asked once per item, the first time the item is compared, and
    kept for the rest of the sort: folders made and removed meanwhile cannot
    make the order inconsistent, which would take the sort past the array. */
class MTreeItemFoldersFirstNaturalComparator
{
public:
    /** -1 when first comes before second, 1 when after, 0 when they are equal. */
    int compareElements (MTreeViewItem* first, MTreeViewItem* second) const;

private:
    bool isExistingFolder (MTreeViewItem* item) const;

    mutable std::map<const MTreeViewItem*, bool> existing;
};
