/*
 * Tests the preset list model and list box. Covered are folder listing (Default first, then
 * exchange order), favourites mode, sorting ties, exact-path row lookup and star and name
 * geometry. The file also tests painting, star and row clicks, drag descriptions, key handling and
 * the frame. ListFixture connects a model and a list in both directions over a folder of numbered
 * presets. The last test starts this same test binary as a second process: it runs the disabled
 * test, holds the settings lock and shows that a star which cannot be saved neither changes the
 * display nor the settings file.
 */
#include "support/BrowserTestSupport.h"
#include "support/PeerProcess.h"

#include "browser/MListBox.h"
#include "browser/MListBoxModel.h"
#include "platform/Locations.h"
#include "platform/MessageBox.h"
#include "presets/BrowserSettings.h"

using namespace browsertest;

namespace
{
    const juce::String ext = ".R46Preset";

    // The listing fixture: presets, a hidden preset, a text file, a folder that
    // looks like a preset, names with dots, numbers and letters beyond ASCII.
    juce::File makeListingFolder()
    {
        const auto folder = freshFolder ("listing");

        for (auto name : { "b", "A", ".hidden", "default", "Track 10", "Track 2", "Bright.Mix" })
            writeFile (folder, name + ext);

        writeFile (folder, "x.r46preset");
        writeFile (folder, "notes.txt");
        writeFile (folder, utf8 ("\xce\xa9mega") + ext);
        folder.getChildFile ("y.R46Preset").createDirectory();
        return folder;
    }

    // Builds a click of the given count at a position in the component's own coordinates, with the
    // component as both event and originating component, default modifiers and zero pressure,
    // orientation and tilt.
    juce::MouseEvent clickOn (juce::Component& component, juce::Point<float> position, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, clicks, false };
    }

    struct ListFixture
    {
        // Names are padded to two digits, e.g. "Preset 09" before "Preset 10", so row order
        // matches the numbers. The list is five rows tall, so more rows than that need scrolling.
        ListFixture (int rows, int rowHeight)
        {
            folder = freshFolder ("clicks");

            for (int i = 0; i < rows; ++i)
                writeFile (folder, "Preset " + juce::String (i).paddedLeft ('0', 2) + ext);

            model.setDirectory (folder);
            model.listBox = &list;
            model.onPresetClicked = [this] (const juce::File& f) { clicked.add (f); };
            model.onFavoritesChanged = [this] (const juce::File& f) { starred.add (f); };
            list.setModel (&model);
            list.setRowHeight (rowHeight);
            list.setBounds (0, 0, 300, 5 * rowHeight);
            list.setVisible (true);
        }

        // The row's own component, on which a click on that row starts.
        juce::Component* rowComponent (int row)
        {
            auto* found = list.getComponentAt (list.getRowPosition (row, true).getCentre());
            return found == &list || found == nullptr ? nullptr : found;
        }

        // Clears the list's model before the members are destroyed.
        ~ListFixture() { list.setModel (nullptr); }

        juce::File folder;
        MListBoxModel model;
        MListBox list;
        juce::Array<juce::File> clicked, starred;
    };

    // Pixels drawn in the colour, at any coverage of the antialiased edges.
    int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);

                if (pixel.getAlpha() > 0x40 && pixel.withAlpha ((juce::uint8) 0xff) == colour)
                    ++count;
            }
        }

        return count;
    }

    // What the row's star shows, as drawn.
    bool paintsFilledStar (MListBoxModel& model, int row)
    {
        juce::Image image (juce::Image::ARGB, 300, 40, true);
        juce::Graphics g (image);
        model.paintListBoxItem (row, g, 300, 40, false);
        return countPixels (image, MListBoxModel::starArea (40), juce::Colours::yellow) > 20;
    }

    // The full name of the disabled test below, passed to PeerProcess so that the second process
    // runs only that test.
    const juce::String lockHolder { "PresetList.DISABLED_HoldsTheSettingsLockUntilTold" };
}

TEST (PresetList, ListsDefaultFirstThenTheExchangeOrder)
{
    // The lower-case "default" still comes first, so the Default rule ignores case.
    MListBoxModel model;
    model.setDirectory (makeListingFolder());

    // Not natural order: "Track 10" sorts before "Track 2".
    EXPECT_EQ (namesOf (model.presetFiles),
               juce::StringArray ("default", "A", "b", "Bright.Mix", "Track 10", "Track 2", "x", utf8 ("\xce\xa9mega")));
    EXPECT_EQ (model.getNumRows(), 8);
    EXPECT_FALSE (model.favoritesMode);
}

// Favourites mode lists only favourites that exist as preset files, the hidden one included, in
// plain exchange order with no Default first. It keeps the current folder, and keeps all 13
// entries: the 8 listed plus the 5 that are not listed.
TEST (PresetList, FavouritesModeListsExistingFavouritesWithoutTheDefaultRule)
{
    const auto folder = makeListingFolder();
    MListBoxModel model;
    model.setDirectory (folder);

    for (const auto& file : model.presetFiles)
        model.favorites.add (file.getFullPathName());

    model.favorites.add (folder.getChildFile (".hidden" + ext).getFullPathName());
    model.favorites.add (folder.getChildFile ("Gone" + ext).getFullPathName());
    model.favorites.add (folder.getChildFile ("notes.txt").getFullPathName());
    model.favorites.add (folder.getChildFile ("y.R46Preset").getFullPathName());
    model.favorites.add ("A" + ext); // a relative line names no file at all

    MListBox list;
    model.listBox = &list;
    list.setModel (&model);
    model.setFavoritesMode (true);

    EXPECT_TRUE (model.favoritesMode);
    EXPECT_EQ (model.currentFolder, folder);
    EXPECT_EQ (namesOf (model.presetFiles),
               juce::StringArray (".hidden", "A", "b", "Bright.Mix", "default", "Track 10", "Track 2", "x", utf8 ("\xce\xa9mega")));
    EXPECT_EQ (model.favorites.size(), 13) << "entries that are not listed stay favourites";

    // Leaving favourites mode lists the folder again with Default back on top.
    model.setFavoritesMode (false);
    EXPECT_EQ (model.presetFiles[0].getFileNameWithoutExtension(), "default");
    list.setModel (nullptr);
}

TEST (PresetList, AMissingFolderOrAFileListsNothing)
{
    const auto folder = freshFolder ("empty-listing");
    const auto file = writeFile (folder, "A" + ext);

    // A missing folder, a file or an empty File each clears the rows left from before, yet is
    // still recorded as the current folder.
    for (const auto& target : { folder.getChildFile ("missing"), file, juce::File() })
    {
        MListBoxModel model;
        model.presetFiles.add (file);
        model.setDirectory (target);
        EXPECT_TRUE (model.presetFiles.isEmpty()) << target.getFullPathName();
        EXPECT_EQ (model.currentFolder, target);
    }
}

TEST (PresetList, SortExchangesEqualNamesAtEveryComparison)
{
    // "Track 10" precedes "Track 2" because '1' < '2' at the first difference. The tie "Bass",
    // "bass" is exchanged once in its single pass.
    const struct
    {
        juce::StringArray in, out;
    } cases[] = {
        { {}, {} },
        { { "b" }, { "b" } },
        { { "Track 2", "Track 10" }, { "Track 10", "Track 2" } },
        { { "Bass", "bass" }, { "bass", "Bass" } },
        { { "c", "B", "a" }, { "a", "B", "c" } },
    };

    MListBoxModel model;

    for (const auto& c : cases)
    {
        juce::Array<juce::File> files;

        for (const auto& name : c.in)
            files.add (juce::File ("/p/" + name + ext));

        EXPECT_EQ (namesOf (model.sortThePresetsAlphabetically (files)), c.out) << c.in.joinIntoString (",");
    }
}

TEST (PresetList, FindsRowsByExactPath)
{
    // Lookup returns the first exact match, so the duplicate A gives 0. A path that differs only
    // in letter case, or in its folder, is not found.
    MListBoxModel model;
    model.presetFiles = { juce::File ("/p/A" + ext), juce::File ("/p/B" + ext), juce::File ("/p/A" + ext) };

    EXPECT_EQ (model.indexOfFile (juce::File ("/p/A" + ext)), 0);
    EXPECT_EQ (model.indexOfFile (juce::File ("/p/B" + ext)), 1);
    EXPECT_EQ (model.indexOfFile (juce::File ("/p/b" + ext)), -1);
    EXPECT_EQ (model.indexOfFile (juce::File ("/q/A" + ext)), -1);
}

TEST (PresetList, StarAndNameFollowTheRowHeight)
{
    // In both sizes the name starts six pixels past the star's right edge: 35 + 6 = 41 and 16 + 6
    // = 22.
    EXPECT_EQ (MListBoxModel::starArea (40), juce::Rectangle<int> (5, 5, 30, 30));
    EXPECT_EQ (MListBoxModel::textX (40), 41);
    EXPECT_EQ (MListBoxModel::starArea (10), juce::Rectangle<int> (2, 2, 14, 14));
    EXPECT_EQ (MListBoxModel::textX (10), 22);
}

TEST (PresetList, PaintsAFilledStarForAFavouriteAndAHollowOneOtherwise)
{
    MListBoxModel model;
    model.presetFiles = { juce::File ("/p/Fav" + ext), juce::File ("/p/Plain" + ext) };
    model.favorites.add ("/p/Fav" + ext);

    const auto paintRow = [&] (int row, bool selected) {
        juce::Image image (juce::Image::ARGB, 300, 40, true);
        juce::Graphics g (image);
        model.paintListBoxItem (row, g, 300, 40, selected);
        return image;
    };

    const auto star = MListBoxModel::starArea (40);

    const auto filled = paintRow (0, false);
    const auto hollow = paintRow (1, false);

    // A favourite's star is filled yellow with no yellow elsewhere in the row. A plain star is
    // only a white outline, with fewer pixels than the filled star, and the name is drawn in white
    // from textX onwards.
    EXPECT_GT (countPixels (filled, star, juce::Colours::yellow), 20);
    EXPECT_EQ (countPixels (filled, filled.getBounds().withTrimmedLeft (star.getRight()), juce::Colours::yellow), 0);
    EXPECT_EQ (countPixels (hollow, star, juce::Colours::yellow), 0);
    EXPECT_GT (countPixels (hollow, star, juce::Colours::white), 5);
    EXPECT_LT (countPixels (hollow, star, juce::Colours::white), countPixels (filled, star, juce::Colours::yellow));
    EXPECT_GT (countPixels (hollow, hollow.getBounds().withTrimmedLeft (MListBoxModel::textX (40)), juce::Colours::white), 20);

    // Selected rows are filled even beyond the end of the list.
    const auto selectedBeyond = paintRow (5, true);
    // A selected row past the end fills all 300 * 40 pixels dark grey, while unselected rows
    // outside the list, past the end or at -1, draw no text.
    EXPECT_EQ (selectedBeyond.getPixelAt (150, 20), juce::Colours::darkgrey);
    EXPECT_EQ (countPixels (selectedBeyond, selectedBeyond.getBounds(), juce::Colours::darkgrey), 300 * 40);
    for (auto outside : { 5, -1 })
        EXPECT_EQ (countPixels (paintRow (outside, false), { 0, 0, 300, 40 }, juce::Colours::white), 0) << outside;
}

TEST (PresetList, AStarClickOnAScrolledRowTogglesThatRowOnly)
{
    ListFixture f (20, 20);
    // The list shows five 20-pixel rows scrolled down by seven, so row 9 is the third visible row.
    f.list.getViewport()->setViewPosition (0, 7 * 20);
    auto* row = f.rowComponent (9);
    ASSERT_NE (row, nullptr);

    const auto file = f.model.presetFiles[9];
    const auto starCentre = MListBoxModel::starArea (20).getCentre().toFloat();

    // A click inside the star toggles that row's file in the favourites and calls
    // onFavoritesChanged, without onPresetClicked and without selecting the row.
    f.model.listBoxItemClicked (9, clickOn (*row, starCentre));
    EXPECT_EQ (f.model.favorites, juce::StringArray (file.getFullPathName()));
    EXPECT_EQ (f.starred, juce::Array<juce::File> ({ file }));
    EXPECT_TRUE (f.clicked.isEmpty());
    EXPECT_EQ (f.list.getNumSelectedRows(), 0);

    // The path in other letter case names another file here: it stays.
    const auto otherCase = file.getFullPathName().toLowerCase();
    f.model.favorites.add (otherCase);
    // Unstarring removes only the path that matches exactly, leaving the entry in other letter
    // case.
    f.model.listBoxItemClicked (9, clickOn (*row, starCentre));
    EXPECT_EQ (f.model.favorites, juce::StringArray (otherCase));
    EXPECT_EQ (f.starred.size(), 2);

    // Just past the star's right edge is a row click.
    f.model.listBoxItemClicked (9, clickOn (*row, { (float) MListBoxModel::starArea (20).getRight(), 10.0f }));
    EXPECT_EQ (f.model.favorites, juce::StringArray (otherCase));
    EXPECT_EQ (f.clicked, juce::Array<juce::File> ({ file }));
    EXPECT_EQ (f.list.getSelectedRows().size(), 1);
    EXPECT_EQ (f.list.getSelectedRow(), 9);
    EXPECT_EQ (f.list.getViewport()->getViewPositionY(), 7 * 20) << "selecting does not scroll";
}

TEST (PresetList, ClicksBeyondTheRowsOrWithoutAListDoNothing)
{
    ListFixture f (3, 20);
    auto* row = f.rowComponent (0);
    ASSERT_NE (row, nullptr);

    // Clicks on row 3 of three rows, or with no list box set, reach neither callback nor the
    // favourites.
    f.model.listBoxItemClicked (3, clickOn (*row, { 10.0f, 10.0f }));
    f.model.listBoxItemDoubleClicked (3, clickOn (*row, { 100.0f, 10.0f }, 2));
    f.model.listBox = nullptr;
    f.model.listBoxItemClicked (0, clickOn (*row, { 100.0f, 10.0f }));

    EXPECT_TRUE (f.clicked.isEmpty());
    EXPECT_TRUE (f.starred.isEmpty());
    EXPECT_TRUE (f.model.favorites.isEmpty());

    juce::Array<juce::File> doubleClicked;
    // With no double-click handler, nothing happens; once one is set, it gets that row's file.
    f.model.listBoxItemDoubleClicked (1, clickOn (*row, { 100.0f, 10.0f }, 2));
    f.model.onPresetDoubleClicked = [&] (const juce::File& file) { doubleClicked.add (file); };
    f.model.listBoxItemDoubleClicked (1, clickOn (*row, { 100.0f, 10.0f }, 2));
    EXPECT_EQ (doubleClicked, juce::Array<juce::File> ({ f.model.presetFiles[1] }));
}

TEST (PresetList, DragDescriptionListsTheSelectedPresetsInRowOrder)
{
    MListBoxModel model;
    for (auto name : { "R0", "R1", "R2", "R3" })
        model.presetFiles.add (juce::File ("/p/" + juce::String (name) + ext));

    const auto rows = [] (std::initializer_list<int> numbers) {
        juce::SparseSet<int> set;
        for (auto n : numbers)
            set.addRange ({ n, n + 1 });
        return set;
    };

    // Row 9 is past the four files and is skipped, and the paths come out in ascending row order
    // whatever order the rows were given in. "kind" must be the first property.
    const auto description = model.getDragSourceDescription (rows ({ 3, 1, 9 }));
    auto* object = description.getDynamicObject();
    ASSERT_NE (object, nullptr);
    EXPECT_EQ (object->getProperties().size(), 2);
    EXPECT_EQ (object->getProperties().getName (0).toString(), "kind");
    EXPECT_EQ (object->getProperty ("kind").toString(), "files");
    const auto* paths = object->getProperty ("paths").getArray();
    ASSERT_NE (paths, nullptr);
    EXPECT_EQ (*paths, juce::Array<juce::var> ({ "/p/R1" + ext, "/p/R3" + ext }));

    // A selection with no row inside the list, or an empty one, gives no description.
    EXPECT_TRUE (model.getDragSourceDescription (rows ({ 4, 7 })).isVoid());
    EXPECT_TRUE (model.getDragSourceDescription ({}).isVoid());

    model.presetFiles.set (1, juce::File ("/p/notes.txt"));
    // One non-preset file among the selected rows voids the whole description.
    EXPECT_TRUE (model.getDragSourceDescription (rows ({ 1, 3 })).isVoid());
}

TEST (PresetList, ListBoxKeepsEveryKeyAndDrawsItsFrameOpenOnTheRight)
{
    MListBox list;
    EXPECT_EQ (list.getName(), "File List");
    // Keys are reported as used even with no onKey handler, and even when the handler returns
    // false.
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));

    juce::Array<int> keys;
    list.onKey = [&] (const juce::KeyPress& key) { keys.add (key.getKeyCode()); return false; };
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (keys, juce::Array<int> ({ juce::KeyPress::returnKey }));

    // The panel gives the list a see-through background, so only the list's own painting shows.
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xe6));
    list.setBounds (0, 0, 100, 50);
    const auto image = list.createComponentSnapshot (list.getLocalBounds());
    const auto inside = image.getPixelAt (50, 25);
    // Inside, the translucent black background is covered by dark grey at alpha 0x4c. The left,
    // top and bottom edges are drawn clearly brighter, while the right-most column equals the
    // inside, leaving the frame open there.
    EXPECT_EQ (inside, juce::Colours::black.overlaidWith (juce::Colours::darkgrey.withAlpha ((juce::uint8) 0x4c)));
    EXPECT_GT (image.getPixelAt (0, 25).getBrightness(), inside.getBrightness() + 0.2f);
    EXPECT_GT (image.getPixelAt (50, 0).getBrightness(), inside.getBrightness() + 0.2f);
    EXPECT_GT (image.getPixelAt (50, 49).getBrightness(), inside.getBrightness() + 0.2f);
    EXPECT_EQ (image.getPixelAt (99, 25), inside);
}

// Not a test of its own: another process that holds the settings' lock until
// the test says so.
TEST (PresetList, DISABLED_HoldsTheSettingsLockUntilTold)
{
    // Only a started process gets a role, which is the path of the folder used for signalling; a
    // normal run skips this test.
    if (testenv::PeerProcess::role().isEmpty())
        GTEST_SKIP() << "started by a test only";

    const juce::File signals (testenv::PeerProcess::role());
    auto& lock = BrowserSettings::processLockFor (platform::browserSettingsFile());
    // A zero timeout means the lock must be free at once. The "held" file tells the starting test
    // it is taken, and the file is polled every 10 ms for "release".
    ASSERT_TRUE (lock.enter (0));
    signals.getChildFile ("held").create();

    while (! signals.getChildFile ("release").exists())
        juce::Thread::sleep (10);

    lock.exit();
}

TEST (PresetList, AStarThatCannotBeSavedIsNeitherShownNorTakenAwayAndTheListSaysSo)
{
    const auto file = platform::browserSettingsFile();
    // Deleting the settings file makes the favourites start empty, so only the star set below
    // exists.
    file.deleteFile();
    ListFixture f (3, 40);
    const auto starred = f.model.presetFiles[0], plain = f.model.presetFiles[1];

    auto settings = BrowserSettings::open();
    BrowserSettings::changeFavorite (*settings, starred.getFullPathName(), true);
    f.model.settings = settings.get();
    f.model.loadFavoritesFromSettings();
    ASSERT_TRUE (paintsFilledStar (f.model, 0));

    juce::StringArray boxes;
    platform::setMessageBoxForTesting ([&] (const juce::String& title, const juce::String& message) { boxes.add (title + "|" + message); });

    const auto signals = freshFolder ("lock-signals");
    testenv::PeerProcess holder;
    ASSERT_TRUE (holder.start (lockHolder, signals.getFullPathName()));
    // Waits until the helper holds the lock or has exited. Checking that it still runs tells the
    // two apart and shows its output on failure.
    ASSERT_TRUE (testpump::until ([&] { return signals.getChildFile ("held").exists() || ! holder.process.isRunning(); }));
    ASSERT_TRUE (holder.process.isRunning()) << holder.process.readAllProcessOutput();

    const auto before = file.loadFileAsString();
    const auto starCentre = MListBoxModel::starArea (40).getCentre().toFloat();
    // While the other process holds the lock, starring row 1 and unstarring row 0 both fail. Each
    // shows a box, leaves its star as it was and leaves the file unchanged.
    f.model.listBoxItemClicked (1, clickOn (*f.rowComponent (1), starCentre));
    f.model.listBoxItemClicked (0, clickOn (*f.rowComponent (0), starCentre));

    EXPECT_EQ (boxes, juce::StringArray ({ "Favourites|The favourites could not be saved just now, so 'Preset 01' was not starred. Please try again.",
                                           "Favourites|The favourites could not be saved just now, so 'Preset 00' is still starred. Please try again." }));
    EXPECT_FALSE (paintsFilledStar (f.model, 1));
    EXPECT_TRUE (paintsFilledStar (f.model, 0));
    EXPECT_EQ (file.loadFileAsString(), before);

    signals.getChildFile ("release").create();
    EXPECT_TRUE (holder.finishedWell()) << holder.output;

    // Once the other process lets go, the same click stars it.
    boxes.clear();
    // With the lock free, the same click saves. The settings then hold both paths, the earlier
    // star first.
    f.model.listBoxItemClicked (1, clickOn (*f.rowComponent (1), starCentre));
    platform::setMessageBoxForTesting ({});

    EXPECT_TRUE (boxes.isEmpty()) << boxes.joinIntoString ("\n");
    EXPECT_TRUE (paintsFilledStar (f.model, 1));
    juce::StringArray both;
    both.add (starred.getFullPathName());
    both.add (plain.getFullPathName());
    EXPECT_EQ (BrowserSettings::readFavorites (*BrowserSettings::open()), both);
    // The settings object was declared after the fixture and is destroyed before it, so the
    // model's pointer to it is cleared here.
    f.model.settings = nullptr;
}
