#include "browser/SuperRootItem.h"

SuperRootItem::SuperRootItem()
    : MTreeViewItem (juce::File(), nullptr)
{
}

bool SuperRootItem::mightContainSubItems() { return true; }
juce::String SuperRootItem::getUniqueName() const { return "superRoot"; }

// Its two children are made by its owner; nothing here reads the disk.
void SuperRootItem::itemOpennessChanged (bool) {}

void SuperRootItem::paintItem (juce::Graphics&, int, int) {}
