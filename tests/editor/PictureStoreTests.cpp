/*
 * Checks the pictures the editor draws: everything visible is decoded before the first paint,
 * later paints are unchanged, and frames are dropped when controls are hidden, the theme changes
 * or the last editor closes. `forEachLook` walks the component tree and hands each slider or
 * button's strip to a visitor, and `isOnScreen` keeps only the controls actually visible in the
 * window. `snapshot` paints once, waits for the new look, then paints again, so each test inspects
 * the settled picture. `chooseLook` must run on the processor before its editor is built, which is
 * why it is passed to the window's constructor. `PictureSeam` and `PictureStoreSeam` supply
 * counters of misses, decodes and cached frames from the shared `PictureStore`.
 */
#include "EditorTestSupport.h"
#include "R46GUITestSupport.h"
#include "look/ButtonLAF.h"
#include "look/PictureStoreSeam.h"
#include "editor/SliderLAF.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessorSeam.h"

#include <functional>

// The whole editor's pictures: what its first paint shows, and what it keeps
// after a switch, a hidden control or a close.
namespace
{
    using Visit = std::function<void (juce::Component& control, FilmStrip& strip)>;

    // Every slider and button of the editor with the strip its look draws.
    void forEachLook (juce::Component& root, const Visit& visit)
    {
        for (auto* child : root.getChildren())
        {
            // The slider and button checks are independent, so a control matching both casts would
            // be visited twice; a control whose look is of another type is skipped.
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                if (auto* look = dynamic_cast<LAFs::SliderLAF*> (&slider->getLookAndFeel()))
                    visit (*slider, look->frames);

            if (auto* button = dynamic_cast<juce::Button*> (child))
                if (auto* look = dynamic_cast<LAFs::ButtonLAF*> (&button->getLookAndFeel()))
                    visit (*button, look->strip);

            // Depth-first recursion, so controls nested inside panels and sub-panels are reached
            // too.
            forEachLook (*child, visit);
        }
    }

    // Shown on screen: visible up to the window, not faded out, and inside
    // each parent (the compact layout parks some controls below its edge).
    bool isOnScreen (juce::Component& control, juce::Component& window)
    {
        auto area = control.getLocalBounds();

        for (auto* c = &control; c != nullptr && c != &window; c = c->getParentComponent())
        {
            if (! c->isVisible() || c->getAlpha() <= 0.0f)
                return false;

            // The area is moved into each parent's coordinates and clipped to it; for example, a
            // control at y 500 in a parent 411 high clips to empty and counts as off screen.
            area = c->getParentComponent()->getLocalArea (c, area).getIntersection (c->getParentComponent()->getLocalBounds());

            if (area.isEmpty())
                return false;
        }

        return true;
    }

    // What the window shows once a switch's new pictures are made.
    juce::Image snapshot (juce::Component& window, float scale = 1.0f)
    {
        // This first paint asks for whatever pictures are missing; only the second paint, after
        // the wait, shows them.
        window.createComponentSnapshot (window.getLocalBounds(), true, scale);
        PictureSeam::waitForNewLook();
        return window.createComponentSnapshot (window.getLocalBounds(), true, scale);
    }

    void chooseLook (PluginProcessor& p, int themeOption, bool compact)
    {
        PluginProcessorSeam::setEXTRAState (p, themeOption, Globals::pThemeOpt, Globals::pEXTRATree);
        // Layout entry 2 selects compact and 1 the full layout, the same values the layout switch
        // stores.
        PluginProcessorSeam::setEXTRAState (p, compact ? 2 : 1, Globals::pEasyBtn, Globals::pEXTRATree);
    }

    bool anyFrameOfTheme (artwork::Theme theme)
    {
        auto* store = PictureStore::getInstance();

        for (auto& entry : artwork::ArtworkInventory::all())
            if (entry.theme == theme && store->framesOf (entry.number) > 0)
                return true;

        return false;
    }
}

TEST (PictureStore, TheFirstPaintOfTheEditorShowsEveryPictureWithTheRealArt)
{
    struct Case
    {
        int themeOption;
        bool compact;
        float scale;
    };

    // Both themes in both layouts at scale 1, plus the full layout of theme 1 at double scale.
    const Case cases[] = { { 1, false, 1.0f }, { 1, true, 1.0f }, { 2, false, 1.0f }, { 2, true, 1.0f }, { 1, false, 2.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.themeOption) + (c.compact ? " compact " : " full ") + juce::String (c.scale));
        editortest::Window window ([&] (PluginProcessor& p) { chooseLook (p, c.themeOption, c.compact); });
        PictureSeam realArt (false);
        // Taken after the window is built, so only misses caused by the first paint are compared.
        const auto misses = PictureStoreSeam::misses();

        const auto first = snapshot (*window, c.scale);
        EXPECT_EQ (PictureStoreSeam::misses(), misses) << "a picture drawn at the first paint was not there";

        int looks = 0;

        forEachLook (*window, [&] (juce::Component& control, FilmStrip& strip) {
            // Strips without a picture and controls parked off screen are left out, since they may
            // rightly hold nothing.
            if (! strip.isValid() || ! isOnScreen (control, *window))
                return;

            ++looks;
            EXPECT_TRUE (strip.isLoaded()) << control.getName() << " " << strip.getImageNumber();
        });

        // Guards against the walk finding almost nothing, which would let the checks above pass
        // vacuously.
        EXPECT_GT (looks, 20);
        auto& panel = window->mainPanel;

        for (auto* strip : { &panel.backgroundImage, &panel.modeLampStrip, &panel.ioMeter.background })
            EXPECT_TRUE (strip->isLoaded()) << strip->getImageNumber();

        EXPECT_EQ (panel.extraComponent.isLoaded(), c.themeOption == 1) << "the animation is drawn in the dark theme only";

        // Nothing arrives later: a second paint shows exactly the first.
        const auto second = snapshot (*window, c.scale);
        const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly), b (second, juce::Image::BitmapData::readOnly);
        // Differing bounds fail at once; otherwise rows are compared byte for byte, stopping at
        // the first mismatch.
        bool same = first.getBounds() == second.getBounds();

        for (int y = 0; same && y < a.height; ++y)
            same = std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) a.lineStride) == 0;

        EXPECT_TRUE (same);
    }
}

TEST (PictureStore, ClosingTheLastEditorLeavesNoDecodedFrame)
{
    PictureSeam seam;
    statetest::freshPresetsFolder();
    auto firstProcessor = std::make_unique<PluginProcessor>();
    auto secondProcessor = std::make_unique<PluginProcessor>();
    auto first = std::make_unique<PluginEditor> (*firstProcessor);
    auto second = std::make_unique<PluginEditor> (*secondProcessor);

    // The first editor's paint fills the shared store, so painting the second must add no decodes.
    snapshot (*first);
    const auto decodes = seam.totalDecodes();
    snapshot (*second);
    EXPECT_EQ (seam.totalDecodes(), decodes) << "a second instance finds the first one's frames";

    first.reset();
    firstProcessor.reset();
    // After the first editor and processor are gone, frames still remain because the second editor
    // uses the same pictures.
    EXPECT_GT (seam.cachedFrames(), 0) << "the other editor still shows them";

    second.reset();
    EXPECT_EQ (seam.cachedFrames(), 0);
    // Closing the last editor must leave both the cached frames and the store's byte count at
    // zero.
    EXPECT_EQ (PictureStore::getInstance()->bytesInUse(), 0u);
}

TEST (PictureStore, UnloadingRightAfterOrBeforeTheFirstPaintIsSafe)
{
    PictureSeam realArt (false);
    statetest::freshPresetsFolder();

    // Covers tearing down before any paint has started requests and right after one.
    for (bool painted : { false, true })
    {
        auto processor = std::make_unique<PluginProcessor>();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());

        if (painted)
            snapshot (*editor);

        // The host removes the instance: the processor may go right after its editor.
        editor.reset();
        processor.reset();
        EXPECT_EQ (realArt.cachedFrames(), 0) << painted;
    }
}

TEST (PictureStore, ASwitchKeepsOnlyWhatIsShownAndAMeterModeChangeOnlyTheMeter)
{
    editortest::Window window ([] (PluginProcessor& p) { chooseLook (p, 1, false); });
    auto& panel = window->mainPanel;
    snapshot (*window);
    ASSERT_TRUE (anyFrameOfTheme (artwork::Theme::dark));

    // The meter's other mode: its own needles change, nothing else is decoded again.
    const auto knobNumber = panel.thresholdLAF.frames.getImageNumber();
    const auto knobFrames = window.seam.cachedFrames (knobNumber);
    ASSERT_GT (knobFrames, 0);
    // Flips the meter mode between 0 and 1 with synchronous notification, so the change is applied
    // before the next snapshot.
    panel.ioMeter.modeSldr.setValue (panel.ioMeter.modeSldr.getValue() == 0.0 ? 1.0 : 0.0, juce::sendNotificationSync);
    snapshot (*window);
    EXPECT_EQ (window.seam.cachedFrames (knobNumber), knobFrames);
    // Equal decodes and cached frames mean the knob's frames were each decoded once and never
    // again by the meter change.
    EXPECT_EQ (window.seam.decodes (knobNumber), knobFrames);

    // Compact hides controls: they hold nothing.
    window.switchLayout();
    snapshot (*window);
    int hidden = 0;

    forEachLook (*window, [&] (juce::Component& control, FilmStrip& strip) {
        // Only controls hidden by the compact layout that still have a picture are checked.
        if (control.isVisible() || ! strip.isValid())
            return;

        ++hidden;
        EXPECT_FALSE (strip.isLoaded()) << control.getName() << " " << strip.getImageNumber();
    });

    EXPECT_GT (hidden, 0);
    EXPECT_FALSE (panel.odLAF.frames.isLoaded());
    // Whichever of the two background numbers is not the current one must hold no frames after the
    // switch.
    EXPECT_EQ (window.seam.cachedFrames (panel.backgroundImage.getImageNumber() == 4 ? 16 : 4), 0)
        << "the full layout's background went with it";

    // The bright theme: nothing of the dark one stays.
    window->windowMenuHandler (PluginEditor::themeBrightId);
    snapshot (*window);
    // A theme change through the window menu must drop every dark frame and hold some bright ones.
    EXPECT_FALSE (anyFrameOfTheme (artwork::Theme::dark));
    EXPECT_TRUE (anyFrameOfTheme (artwork::Theme::bright));
}
