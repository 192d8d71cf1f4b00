#pragma once

class MTreeViewItem;

/** The order of the sub-folders of a folder in the preset tree: existing
    folders first, then names compared naturally (digit runs by their value,
    everything else without regard to letter case). */
class MTreeItemFoldersFirstNaturalComparator
{
public:
    /** -1 when first comes before second, 1 when after, 0 when they are equal. */
    int compareElements (MTreeViewItem* first, MTreeViewItem* second) const;
};
