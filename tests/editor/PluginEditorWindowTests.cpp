/*
 * Tests the editor window: its opening size and layout from stored entries, its size limits and
 * aspect ratio, and the placement of the about box and menu button. They also cover what timer 4
 * shows and hides, how a drag resize is held back until the size holds still, and how paint treats
 * the panel, the about snapshot and a zero size. The rest cover the first paint after a load, the
 * parameter index lookup and the version entry. Sizes scale a 962 wide design, and SizeSettle's
 * moving flag shows whether a resize counts as a drag.
 */
#include "EditorTestSupport.h"
#include "look/SizeSettle.h"
#include "presets/PresetFormat.h"
#include "support/MessagePump.h"
#include "support/RepaintRecorder.h"
#include "R46GUITestSupport.h"
#include "processor/PluginProcessorSeam.h"

using editortest::Window;

TEST (PluginEditorWindow, OpensAtTheSavedWidthInTheStoredLayout)
{
    struct Case
    {
        const char* width; // nullptr: no entry
        const char* layout;
        int w, h;
    };

    // Width entry and layout entry give the expected size. No width gives 962. Layout 2 is the
    // short layout, 281 high at 962 and 421 at 1443. Layout 1 or none is the full one, 411 at 962
    // and 616 at 1443. 1443.0 reads the same as 1443.
    const Case cases[] {
        { nullptr, nullptr, 962, 411 },
        { nullptr, "2", 962, 281 },
        { nullptr, "1", 962, 411 },
        { "1443", nullptr, 1443, 616 },
        { "1443", "2", 1443, 421 },
        { "1443.0", "1", 1443, 616 },
    };

    for (const auto& c : cases)
    {
        Window window ([&] (PluginProcessor& p) {
            juce::String children;

            if (c.width != nullptr)
                children << statetest::entryXml (Globals::pWindowWidth, c.width);

            if (c.layout != nullptr)
                children << statetest::entryXml (Globals::pEasyBtn, c.layout);

            editortest::clearEntries (p, children);
        });

        SCOPED_TRACE (juce::String (c.width ? c.width : "-") + " / " + (c.layout ? c.layout : "-"));
        EXPECT_EQ (window->getWidth(), c.w);
        EXPECT_EQ (window->getHeight(), c.h);
        EXPECT_EQ (window->mainPanel.getBounds(), window->getLocalBounds());
        // The short layout shows as the easy button toggled on.
        EXPECT_EQ (window->mainPanel.easyBtn.getToggleState(), c.h == 281 || c.h == 421);

        auto* limits = window->getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (limits->getMinimumWidth(), 962);
        EXPECT_EQ (limits->getMinimumHeight(), c.h == 281 || c.h == 421 ? 281 : 411);
        EXPECT_GE (limits->getMaximumWidth(), limits->getMinimumWidth());
        EXPECT_GE (limits->getMaximumHeight(), limits->getMinimumHeight());
        // The ratio is taken from the processor's designHeight, which the test reads instead of
        // fixing either layout's height.
        EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 962.0 / window.processor->designHeight);
        // As the framework has it, the host may resize unless the limits agree (headless they may).
        EXPECT_EQ (window->isResizable(), limits->getMaximumWidth() != 962 || limits->getMaximumHeight() != limits->getMinimumHeight());
    }
}

TEST (PluginEditorWindow, AboutBoxAndMenuButtonFollowTheLayout)
{
    Window window;
    // Positions at the full 962 by 411 size. switchLayout moves the box up and shrinks it, while
    // the menu button keeps its place.
    EXPECT_EQ (window->aboutBox.getBounds(), juce::Rectangle<int> (281, 80, 400, 250));
    EXPECT_EQ (window->menuBtn.getBounds(), juce::Rectangle<int> (930, 2, 31, 19));

    window.switchLayout();

    EXPECT_EQ (window->getHeight(), 281);
    EXPECT_EQ (window->aboutBox.getBounds(), juce::Rectangle<int> (281, 25, 350, 235));
    EXPECT_EQ (window->menuBtn.getBounds(), juce::Rectangle<int> (930, 2, 31, 19));

    // Children from bottom to top: panel, menu button, about box, then the overlay.
    EXPECT_EQ (window->getIndexOfChildComponent (&window->mainPanel), 0);
    EXPECT_LT (window->getIndexOfChildComponent (&window->menuBtn), window->getIndexOfChildComponent (&window->aboutBox));
}

TEST (PluginEditorWindow, TimerFourAppliesTheAboutBoxAndTheHissSwitch)
{
    Window window;
    auto& w = *window;

    // Timer 4 applies aboutBox.isShown: 0 shows the panel and menu button, 1 hides both and shows
    // the box.
    w.timerCallback (4);
    EXPECT_FALSE (w.aboutBox.isVisible());
    EXPECT_TRUE (w.mainPanel.isVisible());
    EXPECT_TRUE (w.menuBtn.isVisible());
    EXPECT_TRUE (w.mainPanel.hissBtn.isVisible()); // stereo main input

    w.aboutBox.isShown = 1;
    w.timerCallback (4);
    EXPECT_TRUE (w.aboutBox.isVisible());
    EXPECT_FALSE (w.mainPanel.isVisible());
    EXPECT_FALSE (w.menuBtn.isVisible());

    w.aboutBox.isShown = 0;
    // Another timer id leaves visibility as it was until timer 4 runs again.
    w.timerCallback (0); // idle
    EXPECT_TRUE (w.aboutBox.isVisible());
    w.timerCallback (4);
    EXPECT_FALSE (w.aboutBox.isVisible());

    // A mono main input hides the hiss switch.
    Window mono ([] (PluginProcessor& p) { paneltest::useMainLayout (p, juce::AudioChannelSet::mono()); });
    mono->timerCallback (4);
    EXPECT_FALSE (mono->mainPanel.hissBtn.isVisible());
}

TEST (PluginEditorWindow, ResizedAgainBeforeItsSizeHeldStillItIsDraggedUntilItsTimerSaysStill)
{
    {
        Window window;
        auto& w = *window;
        // Opening resizes it too.
        ASSERT_TRUE (testpump::until ([] { return ! SizeSettle::isMoving(); }));

        w.setSize (w.getWidth() + 19, w.getHeight() + 8);
        EXPECT_FALSE (SizeSettle::isMoving()) << "resized once: frames are made at once";
        // A single resize only starts the settle timer at its hold-still interval.
        EXPECT_EQ (w.getTimerInterval (PluginEditor::settleTimer), SizeSettle::holdStillMilliseconds);

        w.setSize (w.getWidth() + 19, w.getHeight() + 8);
        // A second resize before that timer fires counts as a drag.
        EXPECT_TRUE (SizeSettle::isMoving());

        // Called early (the framework's timers count a long paint against a
        // timer started again during it), it waits out the rest of the while.
        w.timerCallback (PluginEditor::settleTimer);
        EXPECT_TRUE (SizeSettle::isMoving());
        EXPECT_TRUE (w.isTimerRunning (PluginEditor::settleTimer));
        EXPECT_TRUE (testpump::until ([] { return ! SizeSettle::isMoving(); }));
        // Once the size holds still the flag clears and the timer stops.
        EXPECT_FALSE (w.isTimerRunning (PluginEditor::settleTimer));

        // Two more resizes start a drag that closing the editor must end, as checked after the
        // scope.
        w.setSize (w.getWidth() - 19, w.getHeight() - 8);
        w.setSize (w.getWidth() - 19, w.getHeight() - 8);
        EXPECT_TRUE (SizeSettle::isMoving());
    }

    EXPECT_FALSE (SizeSettle::isMoving()) << "an editor closed mid-drag holds nothing back";
}

TEST (PluginEditorWindow, ControlsStayPutWhileThePanelStandsInStretchedAndAreLaidOutWhenTheSizeHoldsStill)
{
    struct Case
    {
        const char* name;
        bool seen; // unseen, the panel keeps no picture and is painted whole at each step
    };

    for (const auto& c : { Case { "seen", true }, Case { "unseen", false } })
    {
        SCOPED_TRACE (c.name);
        repainttest::ScreenAnswer screen;
        // Sets whether the screen reports the panel as shown.
        screen.shown = c.seen;
        Window window;
        auto& w = *window;
        auto& control = w.mainPanel.themeBtn;
        ASSERT_TRUE (testpump::until ([&w] { return ! w.isTimerRunning (PluginEditor::settleTimer); }));
        repainttest::paint (w); // shown whole
        const auto atRest = control.getBounds();

        // A drag's steps, the panel's shape kept.
        w.setSize (1100, 470);
        // Two quick resizes, so the second counts as a drag. Both keep the panel's shape.
        w.setSize (1240, 530);
        const auto duringDrag = control.getBounds();

        ASSERT_TRUE (testpump::until ([&w] { return ! w.isTimerRunning (PluginEditor::settleTimer); }));
        const auto laidOut = control.getBounds();
        w.mainPanel.resized();
        EXPECT_EQ (laidOut, control.getBounds()) << "laid out at the size it came to rest at";
        EXPECT_GT (laidOut.getWidth(), atRest.getWidth());
        // When the panel is seen, the controls stay at their resting bounds through the drag. When
        // it is unseen, they are laid out at each step and already sit where they end up.
        EXPECT_EQ (duringDrag, c.seen ? atRest : laidOut);
    }
}

TEST (PluginEditorWindow, PaintDrawsTheBackgroundOrTheBlurredSnapshotAndNeverDividesByZero)
{
    Window window;
    window->timerCallback (4);
    const auto background = window->mainPanel.backgroundImage.getFrame (0);
    ASSERT_TRUE (background.isValid());

    // The panel draws the picture; the window only fills what the panel leaves.
    juce::Image image (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
    {
        juce::Graphics g (image);
        window->mainPanel.paint (g);
    }
    // The centre pixel of the background frame. The window point 481, 205 is half of 962 by 411,
    // rounded down.
    const auto expected = background.getPixelAt (background.getWidth() / 2, background.getHeight() / 2);
    EXPECT_EQ (image.getPixelAt (481, 205), expected);
    EXPECT_EQ (window.paint().getPixelAt (481, 205), juce::Colour()) << "the panel's part is left to the panel";

    window->mainPanel.setBounds (window->mainPanel.getBounds().withTrimmedBottom (20));
    EXPECT_EQ (window.paint().getPixelAt (481, window->getHeight() - 5), juce::Colour (0xff1d1f22)) << "dark below a shorter panel";
    // Puts the panel's bounds back before the about checks.
    window->resized();

    // About box shown: the snapshot under the shade.
    window->aboutSnapshot = juce::Image (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
    window->aboutSnapshot.clear (window->aboutSnapshot.getBounds(), juce::Colours::white);
    window->aboutBox.isShown = 1;
    const auto shaded = window.paint().getPixelAt (10, 10);
    // A white snapshot under a shade at 20% alpha. The tolerance of 2 allows for blending
    // round-off.
    const auto want = juce::Colours::white.overlaidWith (juce::Colour (0xff232323).withAlpha (0.2f));
    EXPECT_NEAR (shaded.getRed(), want.getRed(), 2);
    EXPECT_NEAR (shaded.getBlue(), want.getBlue(), 2);

    // A window of no width paints without trouble.
    window->setSize (0, 0);
    juce::Image tiny (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (tiny);
    window->paint (g);
}

TEST (PluginEditorWindow, FirstPaintAfterALoadAlignsTwinsAndRestoresStoredSwitches)
{
    struct Case
    {
        const char* themeEntry;
        bool themeOn;
    };

    // A missing theme entry or 2 must turn the button on, and 1 must turn it off.
    for (const auto& c : { Case { nullptr, true }, Case { "1", false }, Case { "2", true } })
    {
        Window window;
        auto& panel = window->mainPanel;
        auto& p = *window.processor;

        // The first paint after a load must bring each knob's stepped twin into line: release 2.9
        // goes to the index of point 2.0, and link 30 goes to step 1.
        statetest::setParameterValue (p, pReleaseSldr, 2.9f);
        statetest::setParameterValue (p, pLinkSldr, 30.0f);
        window->setSize (1100, 470);
        // A stored width unlike the window's 1100. The load must not resize the window, and the
        // size entries are rewritten from the live size.
        PluginProcessorSeam::setEXTRAState (p, 1443, Globals::pWindowWidth, Globals::pEXTRATree);

        if (c.themeEntry != nullptr)
            PluginProcessorSeam::setEXTRAState (p, c.themeEntry, Globals::pThemeBtn, Globals::pEXTRATree);

        PluginProcessorSeam::setEXTRAState (p, 2, Globals::pIOMeterMode, Globals::pEXTRATree);
        // The button starts in the opposite of its expected state, so only a restore can pass.
        panel.themeBtn.setToggleState (! c.themeOn, juce::dontSendNotification);
        // Marks a fresh load; the first paint restores the stored values and clears the mark.
        panel.presetManager.presetJustLoaded = 1;

        window.paint();

        EXPECT_EQ (panel.presetManager.presetJustLoaded, 0);
        EXPECT_EQ ((int) panel.releaseStpSldr.getValue(), Globals::releaseLabelPointsArray.indexOf (2.0f));
        EXPECT_EQ ((int) panel.linkStepSldr.getValue(), 1);
        EXPECT_EQ ((int) window.entry (Globals::pWindowWidth), 1100);
        EXPECT_EQ ((int) window.entry (Globals::pWindowHeight), 470);
        // An IO meter mode entry of 2 shows as slider value 1.
        EXPECT_EQ (panel.ioMeter.modeSldr.getValue(), 1.0);
        EXPECT_EQ (panel.themeBtn.getToggleState(), c.themeOn) << (c.themeEntry ? c.themeEntry : "missing");
        EXPECT_EQ (window->getWidth(), 1100); // a load never resizes the window
    }
}

TEST (PluginEditorWindow, ControlParameterIndexMatchesTheExactIdentifierOnly)
{
    Window window;
    const auto& parameters = window.processor->getParameters();
    const auto index = [&] (const juce::String& name) {
        juce::Component c;
        c.setName (name);
        return window->getControlParameterIndex (c);
    };

    const auto release = index (pReleaseSldr);
    ASSERT_GE (release, 0);
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[release])->paramID, pReleaseSldr);
    // Case matters: the upper-case id is not found.
    EXPECT_EQ (index (pReleaseSldr.toUpperCase()), -1);
    EXPECT_EQ (index (""), -1);
    EXPECT_EQ (index ("no such knob"), -1);
    // Asking with the panel's own threshold knob gives the same index as asking by its id.
    EXPECT_EQ (window->getControlParameterIndex (window->mainPanel.thresholdSldr), index (pThresholdSldr));
}

TEST (PluginEditorWindow, OpeningStampsTheVersion)
{
    Window window;
    EXPECT_EQ (window.entry (Globals::pVersion).toString(), "1.1.5");
}
