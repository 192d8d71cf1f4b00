/*
 * Supplies the preset list's rows from presetFiles. That array is filled from one folder by
 * setDirectory, or rebuilt from the favourite path strings by setFavoritesMode. Favourites are
 * full-path strings in favorites: they go through the shared settings when settings is set, and
 * otherwise live only in memory. Painting and click handling both size the star through
 * RowGeometry, so the star drawn is the very rectangle a click is tested against. A click on the
 * star toggles the favourite and reports it through onFavoritesChanged; any other click selects
 * the row and reports it through onPresetClicked.
 */
#include "browser/MListBoxModel.h"

#include "look/FallbackTypeface.h"
#include "platform/FileStamp.h"
#include "presets/BrowserSettings.h"
#include "browser/MListBox.h"
#include "presets/PresetFolderContents.h"
#include "presets/PresetListing.h"
#include "platform/UntrustedFile.h"
#include "platform/DiskNames.h"
#include "platform/MessageBox.h"

#include <cstring>

namespace
{
    // For a row height of 24: pad 3, side 18, gap 6, so the text starts at 27. For a height of 10
    // the minimums win: pad 2, side 14 (taller than the row), gap 6.
    struct RowGeometry
    {
        explicit RowGeometry (int height)
            : pad (juce::jmax (2, height / 8)),
              side (juce::jmax (14, height - 2 * pad)),
              gap (juce::jmax (6, height / 6))
        {
        }

        int pad, side, gap;
    };
}

MListBoxModel::~MListBoxModel() = default;

int MListBoxModel::getNumRows()
{
    return presetFiles.size();
}

// The stamp is taken before the folder is read, so a change made during the read still differs
// from listedStamp at the next watchDisk comparison.
void MListBoxModel::setDirectory (const juce::File& folder)
{
    favoritesMode = false;
    currentFolder = folder;
    listedStamp = platform::stampOf (folder);
    presetFiles.clear();
    presetFiles.minimiseStorageOverheads();

    presetFiles = PresetFolderContents::presetRows (presetsRoot, folder);
}

void MListBoxModel::setFavoritesMode (bool on)
{
    favoritesMode = on;
    presetFiles.clear();

    // Turning the mode off goes through setDirectory, which also clears favoritesMode and leaves
    // the list box unrefreshed.
    if (! on)
    {
        setDirectory (currentFolder);
        return;
    }

    // Entries that are not absolute, do not start with the separator, are not regular files or
    // lack the preset extension are left out of the rows, but they stay in favorites.
    for (const auto& path : favorites)
    {
        // A relative line in the settings file would otherwise name a file
        // in whatever folder the host happens to run in.
        if (! juce::File::isAbsolutePath (path) || ! path.startsWith (juce::File::getSeparatorString()))
            continue;

        const juce::File file (path);

        if (platform::isRegularFile (file) && PresetListing::hasPresetExtension (file))
            presetFiles.add (file);
    }

    presetFiles = sortThePresetsAlphabetically (presetFiles);

    if (listBox != nullptr)
        listBox->updateContent();
}

juce::Array<juce::File> MListBoxModel::sortThePresetsAlphabetically (juce::Array<juce::File> files)
{
    return PresetListing::sortedByName (files);
}

void MListBoxModel::setFavorite (const juce::File& file)
{
    // Without settings the favourite is kept in memory only, and never added twice.
    if (settings == nullptr)
    {
        if (! isFavorite (file))
            favorites.add (file.getFullPathName());

        return;
    }

    // favorites becomes whatever list changeFavorite returns, so checking membership afterwards
    // tells whether the star was really stored.
    favorites = BrowserSettings::changeFavorite (*settings, file.getFullPathName(), true);

    // Another process holds the settings (or the file may not be written):
    // the star is not made, and the user is told rather than shown a star
    // that the next start would not have.
    if (! isFavorite (file))
        platform::showMessageBox ("Favourites", "The favourites could not be saved just now, so '"
                                                    + platform::shown (file.getFileNameWithoutExtension())
                                                    + "' was not starred. Please try again.");
}

void MListBoxModel::clearFavorite (const juce::File& file)
{
    // Without settings, removal ignores case where the file system does, and removes every
    // matching entry.
    if (settings == nullptr)
        favorites.removeString (file.getFullPathName(), ! juce::File::areFileNamesCaseSensitive());
    else if (favorites = BrowserSettings::changeFavorite (*settings, file.getFullPathName(), false); isFavorite (file))
        platform::showMessageBox ("Favourites", "The favourites could not be saved just now, so '"
                                                    + platform::shown (file.getFileNameWithoutExtension())
                                                    + "' is still starred. Please try again.");
}

void MListBoxModel::loadFavoritesFromSettings()
{
    // Cleared first, so with no settings the list ends up empty.
    favorites.clear();

    if (settings != nullptr)
        favorites = BrowserSettings::readFavorites (*settings);
}

// Returns the first row whose full path matches exactly, case included, or -1 if none does.
int MListBoxModel::indexOfFile (const juce::File& file) const
{
    // Byte for byte is character for character in the strings' one encoding,
    // and a row copied from the list shares the very text it is compared with.
    const auto* path = file.getFullPathName().toRawUTF8();

    for (int i = 0; i < presetFiles.size(); ++i)
    {
        const auto* row = presetFiles.getReference (i).getFullPathName().toRawUTF8();

        // Comparing the pointers first skips strcmp when both sides share one buffer.
        if (row == path || std::strcmp (row, path) == 0)
            return i;
    }

    return -1;
}

bool MListBoxModel::isFavorite (const juce::File& file) const
{
    // An exact, case-sensitive match on the full path.
    return favorites.contains (file.getFullPathName(), false);
}

juce::Rectangle<int> MListBoxModel::starArea (int rowHeight)
{
    const RowGeometry geometry (rowHeight);
    return { geometry.pad, geometry.pad, geometry.side, geometry.side };
}

int MListBoxModel::textX (int rowHeight)
{
    const RowGeometry geometry (rowHeight);
    return geometry.pad + geometry.side + geometry.gap;
}

void MListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The selection fill is done before the range check, so even an out-of-range selected row gets
    // it.
    if (selected)
        g.fillAll (juce::Colours::darkgrey);

    if (row < 0 || row >= getNumRows())
        return;

    const auto& file = presetFiles.getReference (row);
    const auto star = starArea (height);
    const auto favorite = isFavorite (file);

    g.setColour (favorite ? juce::Colours::yellow : juce::Colours::white);
    // The glyph is 90 % of the star area's height, yellow for a favourite and white otherwise.
    g.setFont (juce::Font (0.9f * (float) star.getHeight(), juce::Font::plain));
    g.drawFittedText (favorite ? juce::String (juce::CharPointer_UTF8 ("\xe2\x98\x85"))
                               : juce::String (juce::CharPointer_UTF8 ("\xe2\x98\x86")),
                      star, juce::Justification::centred, 1, 0.0f);

    const auto x = textX (height);
    // Leaves a 4-pixel right margin and never goes negative: width 20 with x = 27 gives 0.
    const auto textWidth = juce::jmax (4, width - x) - 4;

    g.setColour (juce::Colours::white);
    g.setFont (FallbackTypeface::apply (juce::Font (0.8f * (float) height, juce::Font::plain)));
    g.drawText (FallbackTypeface::visualOrder (platform::shown (file.getFileNameWithoutExtension())),
                juce::Rectangle<float> ((float) x, 0.0f, (float) textWidth, (float) height),
                juce::Justification::centredLeft, true);
}

void MListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (row >= getNumRows() || row < 0 || listBox == nullptr)
        return;

    const auto file = presetFiles[row];
    auto* viewport = listBox->getViewport();
    // Converts the click to row-local coordinates: into the list box, minus the viewport's offset,
    // plus the scroll, minus the row's top. For row 3, height 24, scroll 40 and list y 45: 45 + 40
    // - 72 = 13.
    const auto inList = e.getEventRelativeTo (listBox).getPosition();
    const auto rowHeight = listBox->getRowHeight();
    const auto x = inList.x - viewport->getX();
    const auto y = inList.y - viewport->getY() + viewport->getViewPositionY() - row * rowHeight;

    if (starArea (rowHeight).contains (x, y))
    {
        if (isFavorite (file))
            clearFavorite (file);
        else
            setFavorite (file);

        // Refreshes the list, then repaints the row so its star shows the new state at once.
        listBox->updateContent();
        listBox->repaintRow (row);

        if (onFavoritesChanged)
            onFavoritesChanged (file);

        return;
    }

    // The row is selected here before the owner hears of the click.
    if (e.originalComponent != nullptr)
        if (auto* list = e.originalComponent->findParentComponentOfClass<MListBox>())
            list->selectRow (row, true, true);

    if (onPresetClicked)
        onPresetClicked (file);
}

void MListBoxModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // Out-of-range rows and an unset callback are ignored.
    if (row >= 0 && row < getNumRows() && onPresetDoubleClicked)
        onPresetDoubleClicked (presetFiles[row]);
}

juce::var MListBoxModel::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    juce::Array<juce::var> paths;

    for (int i = 0; i < rows.size(); ++i)
    {
        const auto row = rows[i];

        // Rows out of range are skipped, but any row without the preset extension cancels the
        // whole drag.
        if (row < 0 || row >= getNumRows())
            continue;

        const auto& file = presetFiles.getReference (row);

        if (! PresetListing::hasPresetExtension (file))
            return {};

        paths.add (file.getFullPathName());
    }

    if (paths.isEmpty())
        return {};

    // The drag carries an object whose "kind" is "files" and whose "paths" holds the full paths.
    auto description = std::make_unique<juce::DynamicObject>();
    description->setProperty ("kind", "files");
    description->setProperty ("paths", paths);
    return juce::var (description.release());
}
