/*
 * Drives the preset browser panel through a BrowserRig fixture, which owns a temporary preset
 * folder, a processor and the browser, and checks what the panel shows, paints and writes. Tests
 * read the plugin state through entry and statetest helpers. They also reach into the processor's
 * extra state, whose red-dot mark, modified watch and grace period are shared by the browser's and
 * the processor's timers. Repaints are captured by a recorder, and posted messages are drained
 * with testpump so that notices have arrived before anything is checked. Message boxes are
 * recorded by the rig rather than shown.
 */
#include "PresetBrowserFixture.h"
#include "processor/ExtraStateSeam.h"
#include "support/MessagePump.h"
#include "support/RepaintRecorder.h"

#include "browser/BrowserLayout.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessorSeam.h"

using namespace browsertest;

namespace
{
    // Collects the browser's direct children that are visible, in child order, so a test can
    // compare them element by element with an expected vector.
    std::vector<juce::Component*> visibleChildren (MPresetManager& browser)
    {
        std::vector<juce::Component*> shown;

        for (auto* child : browser.getChildren())
            if (child->isVisible())
                shown.push_back (child);

        return shown;
    }

    // Renders the browser and all its children into a transparent ARGB image of the browser's
    // size; any area nothing paints keeps alpha 0.
    juce::Image draw (MPresetManager& browser)
    {
        juce::Image image (juce::Image::ARGB, browser.getWidth(), browser.getHeight(), true);
        juce::Graphics g (image);
        browser.paintEntireComponent (g, false);
        return image;
    }

    // The panel's own background and what it draws over its children, without the children.
    juce::Image drawOwn (MPresetManager& browser)
    {
        juce::Image image (juce::Image::ARGB, browser.getWidth(), browser.getHeight(), true);
        juce::Graphics g (image);
        browser.paint (g);
        browser.paintOverChildren (g);
        return image;
    }
}

TEST (PresetBrowserPanel, StartsClosedShowingOnlyTheNameAndTheArrows)
{
    BrowserRig rig;
    rig.startProcessor();
    // The stored entry is a path relative to the preset folder: the button shows only its last
    // segment, and currentPresetFile resolves it with the preset extension appended.
    rig.setEntry (Globals::pPresetName, "Drums/Tight");
    auto& browser = rig.open();

    const std::vector<juce::Component*> expected { &browser.presetNameButton, &browser.previousButton,
                                                   &browser.nextButton };
    EXPECT_EQ (visibleChildren (browser), expected);
    EXPECT_EQ (browser.backgroundAlpha, 0.0f);
    EXPECT_EQ (browser.presetNameButton.getButtonText(), "Tight");
    EXPECT_EQ (browser.currentPresetFile, rig.folder.getChildFile ("Drums/Tight.R46Preset"));
    // Nothing has been cut yet, so paste starts disabled.
    EXPECT_FALSE (browser.pasteButton.isEnabled());
    EXPECT_EQ (browser.presetNameButton.getBounds(), BrowserLayout (481, 196).presetName);
    // Opening the browser leaves the preset folder existing on disk.
    EXPECT_TRUE (rig.folder.isDirectory());

    // No dimming and no frame.
    const auto image = drawOwn (browser);
    EXPECT_EQ (image.getPixelAt (5, 100).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 100).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (240, 18).getAlpha(), 0);
}

TEST (PresetBrowserPanel, NameButtonOpensWithThePanelsHiddenAndClosesAgain)
{
    BrowserRig rig;
    auto& browser = rig.open();

    // onClick is called directly, so no mouse event or layout pass is involved; the first click
    // opens the panel.
    browser.presetNameButton.onClick();

    EXPECT_TRUE (browser.closeButton.isVisible());
    EXPECT_FLOAT_EQ (browser.backgroundAlpha, 0.7f);

    for (auto* shown : std::initializer_list<juce::Component*> { &browser.tree, &browser.presetList,
                                                                 &browser.newFolderButton, &browser.saveButton,
                                                                 &browser.saveAsButton, &browser.renameButton,
                                                                 &browser.deleteButton })
        EXPECT_TRUE (shown->isVisible()) << shown->getName();

    // Dialog panels and the cut and paste buttons stay hidden when the panel is merely opened.
    for (auto* hidden : std::initializer_list<juce::Component*> { &browser.saveAsPanel, &browser.saveConfirmPanel,
                                                                  &browser.deleteConfirmPanel, &browser.renamePanel,
                                                                  &browser.renameNoticePanel, &browser.cutButton,
                                                                  &browser.pasteButton })
        EXPECT_FALSE (hidden->isVisible());

    // Dimmed from a tenth of the height down, framed below the name row.
    const auto image = drawOwn (browser);
    EXPECT_EQ (image.getPixelAt (5, 17).getAlpha(), 0);
    // The dimming alpha of 0.7 shows up as 178 out of 255 (0.7 × 255 = 178.5).
    EXPECT_EQ (image.getPixelAt (5, 19).getAlpha(), 178);
    EXPECT_EQ (image.getPixelAt (5, 195).getAlpha(), 178);
    EXPECT_GT (image.getPixelAt (0, 100).getBrightness(), 0.5f) << "frame";
    EXPECT_GT (image.getPixelAt (200, 18).getBrightness(), 0.5f) << "frame";
    // Row 17 stays dark while row 18 is bright at the same x, so the frame line starts exactly
    // below the name row.
    EXPECT_LT (image.getPixelAt (200, 17).getBrightness(), 0.1f);

    // A second click on the name closes the panel and drops the dimming to zero; the close button
    // does the same from the open state.
    browser.presetNameButton.onClick();
    EXPECT_FALSE (browser.closeButton.isVisible());
    EXPECT_FALSE (browser.tree.isVisible());
    EXPECT_EQ (browser.backgroundAlpha, 0.0f);

    browser.presetNameButton.onClick();
    browser.closeButton.onClick();
    EXPECT_FALSE (browser.closeButton.isVisible());
}

TEST (PresetBrowserPanel, RedDotFollowsTheStoredMarkAtConstruction)
{
    // The stored text decides the dot: a leading non-zero number shows it ("1", "2x"), while text
    // without one, "0" or a missing entry hides it.
    const std::pair<const char*, bool> table[] = {
        { "1", true },
        { "2x", true },
        { "abc", false },
        { nullptr, false },
        { "0", false },
    };

    for (const auto& [stored, shown] : table)
    {
        SCOPED_TRACE (stored == nullptr ? "missing" : stored);
        BrowserRig rig;
        auto& processor = rig.startProcessor();
        // The processor's flag is preset to the opposite of the expected value, so the check
        // proves that opening the browser overwrote it from the stored entry.
        processor.extraState.redDot.store (! shown);

        if (stored != nullptr)
            rig.setEntry (Globals::pRedDotState, stored);

        auto& browser = rig.open();
        EXPECT_EQ (processor.extraState.redDot.load(), shown);

        const auto dot = BrowserLayout (481, 196).redDotArea.getCentre();
        // The dot's centre pixel is pure red exactly when the mark is shown.
        EXPECT_EQ (draw (browser).getPixelAt (dot.x, dot.y) == juce::Colours::red, shown);
    }
}

TEST (PresetBrowserPanel, OpeningStartsTheGracePeriodAfterWhichTheWatchRuns)
{
    BrowserRig rig;
    auto& processor = rig.startProcessor();

    {
        auto& browser = rig.open();

        // Opening starts the browser's timer 0 at 500 ms and begins the grace period, while the
        // modified watch stays off.
        EXPECT_EQ (browser.getTimerInterval (0), 500);
        EXPECT_TRUE (ExtraStateSeam::isInGracePeriod (processor.extraState));
        EXPECT_FALSE (ExtraStateSeam::isWatchRunning (processor.extraState));

        // Starting the watch ends the grace period and runs the processor's timer 0 at 1000 ms.
        processor.extraState.startModifiedWatch();
        EXPECT_FALSE (ExtraStateSeam::isInGracePeriod (processor.extraState));
        EXPECT_TRUE (ExtraStateSeam::isWatchRunning (processor.extraState));
        EXPECT_EQ (processor.getTimerInterval (0), 1000);

        // A browser tick after the watch has started leaves the browser's timer running.
        browser.timerCallback (0);
        EXPECT_TRUE (browser.isTimerRunning (0));
    }

    // A browser closed within its grace period starts no watch afterwards.
    PluginProcessorSeam::stopTimer (processor, 0);
    rig.open();
    rig.browser.reset();
    EXPECT_FALSE (ExtraStateSeam::isInGracePeriod (processor.extraState));
}

// The dot is repainted when the mark changes, and only then: the browser
// hears of it from the state rather than asking on every tick.
TEST (PresetBrowserPanel, TheDotIsRepaintedWhenTheMarkChanges)
{
    BrowserRig rig;
    auto& processor = rig.startProcessor();
    auto& browser = rig.open();
    repainttest::ScreenAnswer onScreen;
    RepaintRecorder recorder (browser);
    const auto dot = BrowserLayout (481, 196).redDotArea;
    const auto settle = [] { return testpump::throughPosted(); };
    // Posted messages left over from opening are drained before recording, so only repaints caused
    // inside each block are counted.
    ASSERT_TRUE (settle());

    processor.extraState.startModifiedWatch();
    // Timer ticks with no parameter change must not ask for any part of the dot area.
    const auto quiet = recorder.during ([&] {
        PluginProcessorSeam::timerCallback (processor, 0);
        browser.timerCallback (0);
        settle();
    });
    EXPECT_FALSE (quiet.intersects (dot)) << "nothing changed";

    const auto marked = recorder.during ([&] {
        // Moving the threshold after the watch started makes the processor's next tick set the
        // mark, and its notice repaints the whole dot area.
        rig.setThreshold (-31.0f);
        PluginProcessorSeam::timerCallback (processor, 0);
        settle();
    });
    EXPECT_TRUE (processor.extraState.redDot.load());
    EXPECT_TRUE (marked.containsRectangle (dot));

    const auto cleared = recorder.during ([&] {
        // Clearing the mark must likewise ask for the whole dot area once the notice is pumped.
        browser.clearRedDot();
        settle();
    });
    EXPECT_TRUE (cleared.containsRectangle (dot));
}

// A paint between a change of the mark and its notice draws the mark as the
// browser last heard of it: a mark set and cleared again before the notice
// arrives is never drawn, so no dot stays on screen with nothing asking for
// its spot again.
TEST (PresetBrowserPanel, AMarkSetAndClearedBeforeItsNoticeArrivesLeavesNoDotOnScreen)
{
    BrowserRig rig;
    auto& processor = rig.startProcessor();
    auto& browser = rig.open();
    repainttest::ScreenAnswer onScreen;
    RepaintRecorder recorder (browser);
    const auto dot = BrowserLayout (481, 196).redDotArea;
    // True when the dot's centre pixel in a full render is pure red.
    const auto dotDrawn = [&] { return draw (browser).getPixelAt (dot.getCentreX(), dot.getCentreY()) == juce::Colours::red; };
    ASSERT_TRUE (testpump::throughPosted());

    processor.extraState.startModifiedWatch();
    rig.setThreshold (-31.0f);
    PluginProcessorSeam::timerCallback (processor, 0);
    ASSERT_TRUE (processor.extraState.redDot.load());
    // This render happens before the notice is pumped. Either result is allowed, but if it showed
    // the dot, the clear below must ask to repaint that area.
    const auto drawnMeanwhile = dotDrawn();

    const auto asked = recorder.during ([&] {
        browser.clearRedDot();
        testpump::throughPosted();
    });
    EXPECT_FALSE (dotDrawn());
    EXPECT_TRUE (! drawnMeanwhile || asked.intersects (dot)) << "a dot drawn before the notice is never taken back";

    // Set and left: the notice asks for the dot.
    const auto marked = recorder.during ([&] {
        processor.extraState.startModifiedWatch();
        // With the watch restarted, a second threshold change sets the mark and leaves it, and
        // pumping delivers its notice.
        rig.setThreshold (-32.0f);
        PluginProcessorSeam::timerCallback (processor, 0);
        testpump::throughPosted();
    });
    EXPECT_TRUE (marked.containsRectangle (dot));
    EXPECT_TRUE (dotDrawn());
}

TEST (PresetBrowserPanel, SaveToStateRecordsTheCurrentPreset)
{
    BrowserRig rig;
    rig.startProcessor();
    auto& browser = rig.open();
    const auto& root = rig.folder;

    // Each row gives the file to save, the entry expected in the state (relative to the preset
    // folder, extension dropped) and the button text. The rows include a file outside the folder
    // and a non-ASCII path.
    const std::tuple<juce::File, juce::String, juce::String> table[] = {
        { root.getChildFile ("Drums/Tight.R46Preset"), "Drums/Tight", "Tight" },
        { root.getChildFile ("../Elsewhere/Loose.R46Preset"), "../Elsewhere/Loose", "Loose" },
        { root.getChildFile ("Drums/Barely"), "Dr", "Barely" },
        { root.getChildFile (utf8 ("K\xc3\xb6rper/\xe2\x98\x85 Warm.R46Preset")), utf8 ("K\xc3\xb6rper/\xe2\x98\x85 Warm"),
          utf8 ("\xe2\x98\x85 Warm") },
    };

    for (const auto& [file, entry, name] : table)
    {
        SCOPED_TRACE (entry);
        // The load flag, the stored and live marks and the processor timer are re-armed on every
        // row, so each row proves on its own that saveToState clears them, stops the watch and
        // restarts the grace period.
        browser.presetJustLoaded = 0;
        rig.setEntry (Globals::pRedDotState, 1);
        rig.processor->extraState.redDot.store (true);
        rig.processor->extraState.redDotPending.store (true);
        PluginProcessorSeam::startTimer (*rig.processor, 0, 1000);

        browser.saveToState (file);

        EXPECT_EQ (rig.entry (Globals::pPresetName), entry);
        EXPECT_EQ (browser.presetJustLoaded, 1);
        EXPECT_EQ (browser.currentPresetFile, file);
        EXPECT_EQ (browser.presetNameButton.getButtonText(), name);
        EXPECT_EQ (rig.entry (Globals::pRedDotState), "0");
        EXPECT_FALSE (rig.processor->extraState.redDot.load());
        EXPECT_FALSE (rig.processor->extraState.redDotPending.load());
        EXPECT_FALSE (ExtraStateSeam::isWatchRunning (rig.processor->extraState));
        EXPECT_TRUE (ExtraStateSeam::isInGracePeriod (rig.processor->extraState));
    }
}

TEST (PresetBrowserPanel, ChangesMarkThePresetOnlyAfterTheGracePeriod)
{
    BrowserRig rig;
    auto& processor = rig.startProcessor();
    auto& browser = rig.open();
    browser.saveToState (rig.preset ("A", -11.0f));

    // Within the grace period, a change followed by both timer ticks leaves the mark off and
    // stored as "0".
    rig.setThreshold (-30.0f);
    PluginProcessorSeam::timerCallback (processor, 0);
    browser.timerCallback (0);
    EXPECT_FALSE (processor.extraState.redDot.load());
    EXPECT_EQ (rig.entry (Globals::pRedDotState), "0");

    // Only a change made after the watch starts sets the mark; the threshold of -30 was already in
    // place.
    processor.extraState.startModifiedWatch();
    PluginProcessorSeam::timerCallback (processor, 0);
    EXPECT_FALSE (processor.extraState.redDot.load()) << "nothing changed since the watch started";

    rig.setThreshold (-31.0f);
    PluginProcessorSeam::timerCallback (processor, 0);
    EXPECT_TRUE (processor.extraState.redDot.load());
    EXPECT_EQ (rig.entry (Globals::pRedDotState), "1");
}

TEST (PresetBrowserPanel, LoadingAPresetMakesItCurrent)
{
    BrowserRig rig;
    // The preset file is written before the processor starts and holds a threshold of -23.5.
    const auto file = rig.preset ("Drums/Tight", -23.5f);
    rig.startProcessor();
    auto& browser = rig.open();
    // The mark is set so that the load can be seen to clear it.
    rig.processor->extraState.redDot.store (true);

    ASSERT_TRUE (browser.loadPresetIntoProcessor (file));

    // The file holds neither the name nor the mark: the browser writes them.
    auto state = statetest::stateXml (*rig.processor);
    EXPECT_FLOAT_EQ (rig.threshold(), -23.5f);
    EXPECT_EQ (statetest::entryValues (*state, Globals::pPresetName), juce::StringArray ("Drums/Tight"));
    EXPECT_EQ (statetest::entryValues (*state, Globals::pRedDotState), juce::StringArray ("0"));
    EXPECT_EQ (browser.currentPresetFile, file);
    EXPECT_EQ (browser.presetNameButton.getButtonText(), "Tight");
    EXPECT_FALSE (rig.processor->extraState.redDot.load());
    // A successful load raises no message box.
    EXPECT_TRUE (rig.boxes.boxes.empty());

    // Loading a file that holds exactly the state gives exactly that state.
    juce::MemoryBlock bytes;
    // The full current state is written into the preset file and the threshold is then disturbed;
    // reloading must give back byte-identical state.
    rig.processor->getStateInformation (bytes);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    rig.setThreshold (-5.0f);
    ASSERT_TRUE (browser.loadPresetIntoProcessor (file));
    EXPECT_EQ (statetest::stateOf (*rig.processor), bytes);
}

TEST (PresetBrowserPanel, APresetThatCannotBeLoadedChangesNothingAndSaysSo)
{
    BrowserRig rig;
    const auto valid = statetest::blobOf (statetest::stateText (statetest::paramXml (pThresholdSldr, "-23.5")));
    // A zero-filled 17 MiB block whose start is a copy of the valid blob.
    juce::MemoryBlock oversized (17 * 1024 * 1024, true);
    oversized.copyFrom (valid.getData(), 0, valid.getSize());
    const juce::String text ("<R46><PARAM id=\"tq_r46_threshold_sldr\" value=\"-3\"/></R46>");

    // Each row names a preset file and its bytes: a file never created, unreadable bytes, plain
    // XML text instead of a state blob, an oversized file, a blob with a different root tag, and a
    // zero-length file.
    const std::pair<const char*, juce::MemoryBlock> table[] = {
        { "missing", {} },
        { "garbage", juce::MemoryBlock ("\x01\x02\xfe\xff junk", 9) },
        { "text", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) },
        { "17 MiB", oversized },
        { "other root", statetest::blobOf (statetest::stateText (statetest::paramXml (pThresholdSldr, "-3"), "R47")) },
        { "empty", {} },
    };

    for (const auto& [name, bytes] : table)
    {
        const auto file = rig.folder.getChildFile (juce::String (name) + Globals::PresetExtention);

        if (juce::String (name) != "missing")
        {
            ASSERT_TRUE (file.create());
            // Rows with empty bytes are left as the zero-length file that create() made.
            ASSERT_TRUE (bytes.isEmpty() || file.replaceWithData (bytes.getData(), bytes.getSize()));
        }
    }

    rig.startProcessor();
    auto& browser = rig.open();
    // A known preset is made current, and a version entry and the mark are set, so any partial
    // write by a failed load would change the compared state.
    browser.saveToState (rig.preset ("Kept", -12.0f));
    rig.setEntry (Globals::pVersion, "1.1.5");
    rig.setEntry (Globals::pRedDotState, 1);
    rig.processor->extraState.redDot.store (true);
    const auto before = statetest::stateOf (*rig.processor);
    const auto current = browser.currentPresetFile;

    for (const auto& [name, bytes] : table)
    {
        SCOPED_TRACE (name);
        // The recorded boxes and the load flag are reset on each row, so every failure must
        // produce exactly one box and leave the flag at 0.
        rig.boxes.boxes.clear();
        browser.presetJustLoaded = 0;

        EXPECT_FALSE (browser.loadPresetIntoProcessor (rig.folder.getChildFile (juce::String (name) + Globals::PresetExtention)));

        EXPECT_EQ (statetest::stateOf (*rig.processor), before);
        EXPECT_EQ (browser.currentPresetFile, current);
        EXPECT_EQ (browser.presetNameButton.getButtonText(), "Kept");
        EXPECT_TRUE (rig.processor->extraState.redDot.load());
        EXPECT_EQ (browser.presetJustLoaded, 0);
        ASSERT_EQ (rig.boxes.boxes.size(), 1u);
        EXPECT_EQ (rig.boxes.boxes[0], testenv::MessageBoxRecorder::Box ("Load Preset", "The preset could not be loaded."));
    }
}

TEST (PresetBrowserPanel, DestructionWritesAPendingSettingsChange)
{
    BrowserRig rig;
    const auto favourite = rig.preset ("A", -11.0f);
    auto& browser = rig.open();

    // Destroying the browser straight after starring must leave the favourite in a freshly opened
    // settings store.
    browser.listModel.setFavorite (favourite);
    rig.browser.reset();

    auto settings = BrowserSettings::open();
    EXPECT_EQ (BrowserSettings::readFavorites (*settings), juce::StringArray (favourite.getFullPathName()));
}

TEST (PresetBrowserPanel, TheMainPanelHoldsTheBrowserOverTheTopCentre)
{
    BrowserRig rig;
    // The editor is declared after the rig, so it is destroyed before the rig's processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (rig.startProcessor().createEditor());
    MPresetManager* browser = nullptr;

    // The main panel holds it, as its topmost child.
    for (auto* child : editor->getChildren())
        for (auto* grandChild : child->getChildren())
            if (auto* found = dynamic_cast<MPresetManager*> (grandChild))
                browser = found;

    // The search looks only at grandchildren of the editor, that is, at the children of the
    // editor's panels.
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->isVisible());
    // The bounds are relative to the panel that holds the browser.
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (240, 3, 481, 196));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 962, 411));
}
