#include "browser/FavoritesTreeItem.h"

FavoritesTreeItem::FavoritesTreeItem (const juce::File& presetsFolder, FolderCallback onFolderSelected)
    : MTreeViewItem (presetsFolder.getChildFile ("FAV"), std::move (onFolderSelected))
{
}

bool FavoritesTreeItem::mightContainSubItems() { return false; }
juce::String FavoritesTreeItem::getUniqueName() const { return uniqueName; }

// The node never has children, even when a real folder named FAV with
// sub-folders exists and a click on the marker strip toggles the node: that
// folder shows as an ordinary folder under the presets root instead.
void FavoritesTreeItem::itemOpennessChanged (bool) {}

void FavoritesTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (ownerView != nullptr && selected)
    {
        g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x80));
        g.fillRect (0, 0, width, height);
    }

    const auto x = (int) (0.12f * (float) width);
    g.setColour (juce::Colours::yellow);
    g.setFont (juce::Font (0.9f * (float) height, juce::Font::plain));
    g.drawText ("Favorites",
                juce::Rectangle<float> ((float) x, 0.0f, (float) juce::jmax (0, width), (float) height),
                juce::Justification::centredLeft, true);
}
