#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/FileStamp.h"

/** The rows of the preset list: the presets of one folder, or the user's
    favourites wherever they lie. Each row shows a star (filled for a
    favourite) and the preset's name; a click on the star adds or removes the
    favourite, a click elsewhere selects the row and asks the owner to load it.

    The owner (the browser panel) reads presetFiles, currentFolder, favorites,
    favoritesMode and settings directly. */
class MListBoxModel : public juce::ListBoxModel
{
public:
    MListBoxModel() = default;
    ~MListBoxModel() override;

    std::function<void (const juce::File&)> onPresetDoubleClicked;
    std::function<void (const juce::File&)> onPresetClicked;
    juce::Array<juce::File> presetFiles;
    juce::File currentFolder;
    std::function<void (const juce::File&)> onFavoritesChanged;
    juce::ListBox* listBox = nullptr;
    juce::StringArray favorites;
    bool favoritesMode = false;
    juce::PropertiesFile* settings = nullptr;
    /** When set, a folder that does not really lie inside it is listed as empty. */
    juce::File presetsRoot;
    /** The current folder's stamp, taken just before it was last listed. */
    platform::FileStamp listedStamp;

    int getNumRows() override;

    /** Leaves favourites mode and lists the presets of folder ("Default" first).
        The caller refreshes the list box. */
    void setDirectory (const juce::File& folder);

    /** On: the rows become the favourites that still exist (and the list box is
        refreshed). Off: the current folder is listed again; the caller refreshes. */
    void setFavoritesMode (bool on);

    /** By name without extension, ignoring case, in the order the list has
        always had (see PresetListing::sortedByName). The order is not natural:
        "Track 10" comes before "Track 2". */
    juce::Array<juce::File> sortThePresetsAlphabetically (juce::Array<juce::File> files);

    /** Adds or removes one favourite in the stored list (read again first, so
        other windows' changes stay) and takes the stored list as favorites. */
    void setFavorite (const juce::File& file);
    void clearFavorite (const juce::File& file);

    /** Replaces favorites by what the settings file holds; call once after
        setting settings. */
    void loadFavoritesFromSettings();

    int indexOfFile (const juce::File& file) const;

    bool isFavorite (const juce::File& file) const;

    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    /** Where the star of a row of the given height is drawn and clicked. */
    static juce::Rectangle<int> starArea (int rowHeight);

    /** Where the name of a row starts. */
    static int textX (int rowHeight);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MListBoxModel)
};
