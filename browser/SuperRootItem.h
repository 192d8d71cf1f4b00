#pragma once

#include "browser/MTreeViewItem.h"

/** The preset tree's invisible root: it stands for no folder and holds the
    favourites node and the presets root, which its owner adds. */
class SuperRootItem : public MTreeViewItem
{
public:
    SuperRootItem();

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics& g, int width, int height) override;
};
