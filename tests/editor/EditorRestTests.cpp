#include "EditorTestSupport.h"
#include "presets/PresetFormat.h"
#include "support/MessagePump.h"
#include "support/PictureSeam.h"
#include "support/Pixels.h"
#include "support/RepaintRecorder.h"
#include "processor/PluginProcessorSeam.h"

using editortest::Window;

namespace
{
    // One tick of every timer the open editor runs; the stars can be left out,
    // as they move on their own.
    void tickEverything (PluginEditor& editor, bool stars = true)
    {
        auto& panel = editor.mainPanel;

        for (int id : { 0, 4 })
        {
            editor.timerCallback (id);
            panel.timerCallback (id);
        }

        panel.ioMeter.timerCallback (IOMeter::tickTimer);
        panel.outputGrMeter.timerCallback (0);
        panel.sectionGrMeter.timerCallback (0);
        if (stars)
            panel.extraComponent.timerCallback (0);

        panel.presetManager.timerCallback (0);
        PictureSeam::waitForPrepared();
    }
}

TEST (EditorAtRest, LampsRepaintTheirOwnAreaOnlyWhenWhatTheyShowChanges)
{
    repainttest::ScreenAnswer screen;
    Window window;
    auto& panel = window->mainPanel;
    RepaintRecorder recorder (panel);

    panel.timerCallback (4);
    EXPECT_TRUE (recorder.during ([&] { for (int i = 0; i < 100; ++i) panel.timerCallback (4); }).isEmpty());

    // Off, limiter and clipper light the mode lamp each its own way.
    for (int step = 0; step < 3; ++step)
    {
        const auto limiterMode = std::fmod (panel.bwLimiterModeSldr.getValue() + 1.0, 3.0);
        panel.bwLimiterModeSldr.setValue (limiterMode, juce::sendNotificationSync);
        const auto lit = recorder.during ([&] { panel.timerCallback (4); });
        EXPECT_EQ (lit.getBounds(), panel.modeLampArea.getSmallestIntegerContainer()) << limiterMode;
        EXPECT_TRUE (recorder.during ([&] { panel.timerCallback (4); }).isEmpty()) << limiterMode;
    }
}

TEST (EditorAtRest, NothingRepaintsInEitherThemeOrLayoutWhileNothingChanges)
{
    repainttest::ScreenAnswer screen;

    for (int theme : { 1, 2 })
    {
        for (bool compact : { false, true })
        {
            Window window ([&] (PluginProcessor& p) {
                PluginProcessorSeam::setEXTRAState (p, theme, Globals::pThemeOpt, Globals::pEXTRATree);
                PluginProcessorSeam::setEXTRAState (p, compact ? 2 : 1, Globals::pEasyBtn, Globals::pEXTRATree);
            });
            RepaintRecorder recorder (*window);

            for (int i = 0; i < 5; ++i)
                tickEverything (*window);

            const auto repainted = recorder.during ([&] { for (int i = 0; i < 100; ++i) tickEverything (*window, false); });
            EXPECT_TRUE (repainted.isEmpty()) << theme << compact << repainted.getBounds().toString();
        }
    }
}

TEST (EditorAtRest, TheFirstTicksAfterTheFirstPaintRepaintNothing)
{
    // The first paint showed everything as it is: a repaint it asks for, or a
    // tick that repaints, costs a second paint right after every open. With the
    // step switches on, values off the steps settle as the panel opens, which
    // must not light a knob either (its strip would go back with a repaint).
    repainttest::ScreenAnswer screen;

    struct Case
    {
        int theme;
        bool compact, offTheSteps;
    };

    for (auto c : { Case { 1, false, false }, Case { 1, true, false }, Case { 2, false, false }, Case { 2, true, false },
                    Case { 2, false, true } })
    {
        Window window ([&] (PluginProcessor& p) {
            PluginProcessorSeam::setEXTRAState (p, c.theme, Globals::pThemeOpt, Globals::pEXTRATree);
            PluginProcessorSeam::setEXTRAState (p, c.compact ? 2 : 1, Globals::pEasyBtn, Globals::pEXTRATree);

            if (c.offTheSteps)
            {
                for (auto [id, value] : { std::pair { pStepContBtn, 1.0f }, { pLinkStepContBtn, 1.0f }, { pAttackSldr, 3.3f }, { pReleaseSldr, 23.0f }, { pLinkSldr, 33.0f } })
                {
                    auto* parameter = p.apvts.getParameter (id);
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                }
            }
        });
        auto& panel = window->mainPanel;
        RepaintRecorder recorder (*window);

        // What the panel posted while it was built arrives before the window's first paint.
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        const auto repainted = recorder.during ([&] {
            repainttest::paint (*window);
            tickEverything (*window, false);
        });
        EXPECT_TRUE (repainted.isEmpty()) << c.theme << c.compact << c.offTheSteps << repainted.getBounds().toString();

        for (auto* look : { &panel.attackLAF, &panel.releaseLAF, &panel.linkLAF })
            EXPECT_EQ (look->litStrip, 0) << c.theme << c.compact << c.offTheSteps << look->sliderType;
    }
}

TEST (EditorAtRest, AnEditorOffScreenRepaintsNothingAndShowsTheCurrentValuesOnItsFirstTickBack)
{
    repainttest::ScreenAnswer screen;
    Window window;
    auto& editor = *window;
    auto& panel = editor.mainPanel;
    RepaintRecorder recorder (editor);

    for (int i = 0; i < 5; ++i)
        tickEverything (editor);

    const auto lastShown = repainttest::paint (editor);
    screen.shown = false;

    // Signal arrives while nobody looks.
    panel.ioMeter.inPeakSource = [] { return -2.0f; };
    panel.ioMeter.outRmsSource = [] { return -9.0f; };
    panel.sectionGrMeter.source = [] { return 12.0f; };
    panel.outputGrMeter.source = [] { return 4.0f; };
    EXPECT_TRUE (recorder.during ([&] { for (int i = 0; i < 100; ++i) tickEverything (editor); }).isEmpty());

    // Shown again, the window system has the whole window painted before
    // the next tick: from the panel's kept picture, it shows what a paint of
    // everything shows.
    screen.shown = true;
    const auto uncovered = repainttest::paint (editor);
    EXPECT_FALSE (testpixels::samePixels (uncovered, lastShown));
    panel.repaint();
    EXPECT_TRUE (testpixels::samePixels (uncovered, repainttest::paint (editor)));

    const auto back = recorder.during ([&] { tickEverything (editor); });
    EXPECT_EQ (repainttest::changesOutside (lastShown, repainttest::paint (editor), back), 0);
    EXPECT_EQ (panel.ioMeter.drawnFrames.inLed, panel.ioMeter.currentLook().frames.inLed);
    EXPECT_GT (panel.ioMeter.drawnFrames.inLed, 40);
    EXPECT_GT (panel.sectionGrMeter.currentFrame(), 60);
}

// A text field of the framework polls the pointer's position on the display
// ten times a second while it exists, so the open editor keeps none until a
// name is typed.
TEST (EditorAtRest, NoTextFieldExistsUntilANameIsAskedFor)
{
    Window window;
    auto& browser = window->mainPanel.presetManager;

    const auto countFields = [] (juce::Component& root) {
        int fields = 0;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
            fields += dynamic_cast<juce::TextEditor*> (&c) != nullptr ? 1 : 0;
            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (root);
        return fields;
    };

    EXPECT_EQ (countFields (*window), 0);

    browser.presetNameButton.onClick();
    ASSERT_TRUE (browser.closeButton.isVisible());
    ASSERT_TRUE (testpump::throughPosted());
    EXPECT_EQ (countFields (*window), 0) << "the open browser lists, nothing to type";

    browser.saveAsButton.onClick();
    EXPECT_EQ (countFields (*window), 1);
    EXPECT_EQ (browser.saveAsPanel.nameEditor().getText(), "New Preset");
}
