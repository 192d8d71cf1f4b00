#pragma once

#include "browser/MTreeViewItem.h"

/** The favourites node at the top of the preset tree. It stands for the
    folder "FAV" of the preset folder, which is never created on disk: a click
    reports that folder, and the browser lists the favourites for it. */
class FavoritesTreeItem : public MTreeViewItem
{
public:
    /** Distinct from every folder path, so a rebuild never takes this node for a folder. */
    static inline const juce::String uniqueName { "virtual:FAVORITES" };

    FavoritesTreeItem (const juce::File& presetsFolder, FolderCallback onFolderSelected);

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics& g, int width, int height) override;
};
