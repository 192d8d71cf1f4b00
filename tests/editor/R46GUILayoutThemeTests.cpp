/*
 * Tests the panel's geometry at design, compact, doubled and odd sizes, how the theme option and
 * switch choose pictures and visibility, and how a theme switch swaps its picture sets. Pictures
 * are checked by painting the panel into an image and reading pixels back through
 * PictureSeam::identify, which yields a picture number and frame. Cache and decode counts come
 * from the panel's seam and from PictureSeam. In the switch tests, LookChange keeps the old look
 * on screen until waitForNewLook reports that the new pictures are ready. decodesOnMessageThread
 * then shows whether any of that work ran during paints.
 */
#include "R46GUITestSupport.h"
#include "look/LookChange.h"
#include "look/PictureStoreSeam.h"
#include "support/Pixels.h"
#include "support/RepaintRecorder.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessorSeam.h"

using paneltest::Panel;
using paneltest::setParameter;

// The default panel is laid out at its full design size, so these bounds are the design
// coordinates that other sizes scale from.
TEST (R46GUILayout, FullCompactDoubleAndOddSizes)
{
    Panel panel;
    auto& gui = *panel;

    EXPECT_EQ (gui.thresholdSldr.getBounds(), juce::Rectangle<int> (89, 95, 112, 130));
    EXPECT_EQ (gui.trimOutSldr.getBounds(), juce::Rectangle<int> (585, 281, 69, 45));
    EXPECT_EQ (gui.presetManager.getBounds(), juce::Rectangle<int> (240, 3, 481, 196));
    EXPECT_EQ (gui.saveSizeBtn.getY(), 395);
    EXPECT_EQ (gui.kneeStepBtns[4]->getBounds(), juce::Rectangle<int> (603, 52, 20, 20));
    EXPECT_EQ (gui.ratioStepBtns[0]->getBounds(), juce::Rectangle<int> (467, 191, 25, 20));
    EXPECT_EQ (gui.scHpfFreqSldr.getMouseDragSensitivity(), (int) (1.5 * 152)) << "set by the layout itself";

    // The Out knob's frame is centred at (0.5 w, 0.3 h) and 20.7 units wide.
    EXPECT_TRUE (gui.trimOutLAF.centredFrame);
    EXPECT_FLOAT_EQ (gui.trimOutLAF.imageWidth, 20.7f);
    EXPECT_FLOAT_EQ (gui.trimOutLAF.imageCentre.y, 0.3f * 45.0f);
    // The Mix knob's frame is not centred and fills the knob's full 69-unit width.
    EXPECT_FALSE (gui.mixLAF.centredFrame);
    EXPECT_FLOAT_EQ (gui.mixLAF.imageWidth, 69.0f);

    // In the compact layout the height is 281 and the save-size button moves up to 265. Each
    // stepped twin shares its continuous knob's bounds, so either one can be shown in the same
    // place.
    panel.setCompact (true);
    EXPECT_EQ (gui.getHeight(), 281);
    EXPECT_EQ (gui.saveSizeBtn.getY(), 265);
    EXPECT_EQ (gui.attackStpSldr.getBounds(), gui.attackSldr.getBounds());
    EXPECT_EQ (gui.attackSldr.getX(), 12);
    EXPECT_EQ (gui.releaseStpSldr.getBounds(), gui.releaseSldr.getBounds());

    // A width of 1924 doubles the 962 design width, so the height becomes 2 × 411 = 822 and the
    // knobs' drag sensitivity grows with them.
    panel.setCompact (false, 1924);
    EXPECT_EQ (gui.getHeight(), 822);
    EXPECT_EQ (gui.attackSldr.getBounds(), juce::Rectangle<int> (31, 119, 152, 403));
    EXPECT_EQ (gui.attackSldr.getMouseDragSensitivity(), 362);

    // At 1200 × 513, positions scale by about 1200/962 ≈ 1.247: the threshold knob's x of 89
    // becomes 111 and its width of 112 becomes 140, and the preset browser's 481 becomes 600.
    gui.setSize (1200, 513);
    EXPECT_EQ (gui.thresholdSldr.getBounds(), juce::Rectangle<int> (111, 119, 140, 162));
    EXPECT_EQ (gui.presetManager.getBounds(), juce::Rectangle<int> (300, 4, 600, 244));
    EXPECT_FLOAT_EQ (gui.stepContLAF.imageSize.x, 24.0f * 1200.0f / 962.0f);
}

// Option 0 means no option is stored, in which case the switch decides and stays visible. Option 3
// behaves the same way. Options 1, 2 and 5 fix the theme regardless of the switch and hide it.
TEST (R46GUITheme, OptionAndSwitchDecideTheThemeAndTheSwitchVisibility)
{
    struct Row
    {
        int option; // 0: missing
        bool switchOn;
        int theme;
        bool switchVisible;
    };

    const Row rows[] {
        { 0, true, 1, true },
        { 0, false, 0, true },
        { 1, true, 0, false },
        { 2, false, 1, false },
        { 3, true, 1, true },
        { 3, false, 0, true },
        { 5, true, 1, false },
    };

    for (auto& r : rows)
    {
        Panel panel ([&r] (PluginProcessor& p) {
            if (r.option != 0)
                PluginProcessorSeam::setEXTRAState (p, r.option, Globals::pThemeOpt, Globals::pEXTRATree);
            // The switch entry is always written: 2 for on and 1 for off.
            PluginProcessorSeam::setEXTRAState (p, r.switchOn ? 2 : 1, Globals::pThemeBtn, Globals::pEXTRATree);
        });

        SCOPED_TRACE (juce::String (r.option) + " " + juce::String ((int) r.switchOn));
        EXPECT_EQ (panel.processor->theme, r.theme);
        EXPECT_EQ (panel->themeBtn.isVisible(), r.switchVisible);
        EXPECT_EQ (panel->extraComponent.isVisible(), r.theme == 0) << "the animation only in the dark theme";
        // Background picture 16 belongs to theme 0 (dark) and picture 71 to theme 1.
        EXPECT_EQ (panel->backgroundImage.getImageNumber(), r.theme == 0 ? 16 : 71);
        EXPECT_EQ (panel->thresholdLAF.theme, r.theme);
        EXPECT_EQ (panel->ioMeter.theme, r.theme);
        EXPECT_EQ (panel->ioMeter.modeLAF.theme, r.theme);
        EXPECT_EQ (panel->sectionGrMeter.theme, r.theme);
    }
}

namespace
{
    // The picture and frame a painted pixel shows, or -1 / -1.
    std::pair<int, int> shownAt (const juce::Image& image, juce::Point<float> p)
    {
        // When the pixel cannot be identified, both parts of the result are -1, so a comparison
        // with any real picture number fails.
        int number = -1, frame = -1;

        if (! PictureSeam::identify (image.getPixelAt ((int) p.x, (int) p.y), number, frame))
            return { -1, -1 };

        return { number, frame };
    }
}

TEST (R46GUITheme, CompactLayoutPicturesLampsAndHiddenControls)
{
    Panel panel;
    panel.setCompact (true);
    auto& gui = *panel;

    // The compact layout has its own background, picture 59, and its design height stays at 281.
    EXPECT_EQ (gui.backgroundImage.getImageNumber(), 59);
    EXPECT_EQ (panel.processor->designHeight, 281.0);

    for (auto* c : std::initializer_list<juce::Component*> { &gui.odSldr, &gui.trimOutSldr, &gui.dynamicsSldr, &gui.stepContBtn,
                                                             &gui.ratioFeelBtn, &gui.scHpfFeelBtn, &gui.linkSldr,
                                                             &gui.linkStepSldr, &gui.linkStepContBtn })
        EXPECT_FALSE (c->isVisible()) << c->getName();

    EXPECT_EQ (gui.scHpfFreqSldr.hitShape, (int) MSlider::rectangle);
    EXPECT_EQ (gui.scHpfFreqSldr.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    // In the compact layout the high-pass knob uses a rectangular hit shape and drags at 1.5 times
    // its width.
    EXPECT_EQ (gui.scHpfFreqSldr.getMouseDragSensitivity(), (int) (1.5 * gui.scHpfFreqSldr.getWidth()));

    const auto image = panel.paint();
    EXPECT_EQ (gui.modeLampArea.getPosition(), juce::Point<float> (304.0f, 157.5f));
    EXPECT_EQ (shownAt (image, gui.modeLampArea.getCentre()).first, 124) << "the mode lamp is drawn";
    // The point is inset 5 units into the Dynamics lamp's area; it shows the background there, so
    // no lamp is drawn in the compact layout.
    EXPECT_EQ (shownAt (image, gui.dynamicsLampArea.getTopLeft() + juce::Point<float> (5.0f, 5.0f)).first, 59) << "no Dynamics lamp: the background";

    // A mono input gets no overlay in the compact layout.
    Panel mono ([] (PluginProcessor& p) { paneltest::useMainLayout (p, juce::AudioChannelSet::mono()); });
    mono.setCompact (true);
    // A mono input shows the plain background at (5, 100) in the compact layout, whereas the full
    // layout shows overlay picture 147 there.
    EXPECT_EQ (shownAt (mono.paint(), { 5.0f, 100.0f }).first, mono->backgroundImage.getImageNumber());
}

TEST (R46GUILayout, ValueBoxesStayTransparentThroughTheLayoutSwitchUntilTheMouseComes)
{
    // The switch changes a knob's drag style before the window takes the new
    // size, and the framework builds that knob a new value box.
    Panel panel;
    auto& gui = *panel;

    // Collects the names of knobs whose look draws a separate value box (inlineValue 0) while that
    // box is visible with an opacity above 0; an empty string means no box is showing.
    const auto shownBoxes = [&gui] {
        juce::StringArray shown;

        for (auto* child : gui.getChildren())
            if (auto* knob = dynamic_cast<juce::Slider*> (child))
                if (auto* look = dynamic_cast<LAFs::SliderLAF*> (&knob->getLookAndFeel()); look != nullptr && look->inlineValue == 0)
                    if (auto* box = look->valueLabel.getComponent(); box != nullptr && box->isVisible() && box->getAlpha() > 0.0f)
                        shown.add (knob->getName());

        return shown.joinIntoString (" ");
    };

    for (bool compact : { true, false })
    {
        // The switch is toggled synchronously before the panel takes its new size, so the
        // in-between state is checked as well as the final one.
        gui.easyBtn.setToggleState (compact, juce::sendNotificationSync);
        EXPECT_EQ (shownBoxes(), "") << compact << " before the new size";
        panel.setCompact (compact);
        EXPECT_EQ (shownBoxes(), "") << compact;
    }
}

TEST (R46GUITheme, FullLayoutMonoOverlayAndLampsPerLimiterMode)
{
    Panel mono ([] (PluginProcessor& p) { paneltest::useMainLayout (p, juce::AudioChannelSet::mono()); });
    EXPECT_FALSE (mono->linkSldr.isVisible());
    EXPECT_EQ (shownAt (mono.paint(), { 5.0f, 100.0f }).first, 147) << "the overlay over everything the panel paints";

    Panel panel;
    EXPECT_TRUE (panel->linkSldr.isVisible());
    EXPECT_EQ (shownAt (panel.paint(), { 5.0f, 100.0f }).first, panel->backgroundImage.getImageNumber()) << "no overlay";

    // For each limiter mode, the mode lamp (picture 124) shows the frame matching the mode number,
    // while the Dynamics lamp (picture 123) stays on frame 0 with no gain reduction.
    for (const auto mode : { 0.0, 1.0, 2.0 })
    {
        panel->bwLimiterModeSldr.setValue (mode, juce::sendNotificationSync);
        const auto image = panel.paint();
        const auto shown = shownAt (image, panel->modeLampArea.getCentre());
        EXPECT_EQ (shown.first, 124);
        EXPECT_EQ (shown.second, (int) mode) << "frame 0 under frame " << mode;
        EXPECT_EQ (shownAt (image, panel->dynamicsLampArea.getCentre()), std::make_pair (123, 0))
            << "no reduction: the Dynamics lamp shows its off frame";
    }

    // Repeated checks of the background leave the lamp strips at three and two frames; the counts
    // do not grow with each call.
    for (int i = 0; i < 3; ++i)
        panel->checkBackgroundImg();

    EXPECT_EQ (panel->modeLampStrip.getNumFrames(), 3);
    EXPECT_EQ (panel->dynamicsLampStrip.getNumFrames(), 2);
}

// The panel starts in the bright theme. Twenty toggles make ten trips to each theme, and each
// toggle is followed by a paint, a wait for the new look and another paint.
TEST (R46GUITheme, SwitchingThemesLetsTheOldPicturesGo)
{
    Panel panel;
    panel.paint();
    const auto lampFrames = panel.seam.decodes (124);
    ASSERT_GT (lampFrames, 0);

    for (int i = 0; i < 20; ++i)
    {
        panel->themeBtn.setToggleState (! panel->themeBtn.getToggleState(), juce::sendNotificationSync);
        panel.paint();
        ASSERT_TRUE (PictureSeam::waitForNewLook());
        panel.paint();

        // Nothing of the theme just left stays cached.
        const auto bright = panel->backgroundImage.getImageNumber() == 71;
        // In this test picture 71 pairs with lamp 124, and picture 16 pairs with lamp 39; no frame
        // of the theme just left may stay cached.
        EXPECT_EQ (panel.seam.cachedFrames (bright ? 16 : 71), 0) << i;
        EXPECT_EQ (panel.seam.cachedFrames (bright ? 39 : 124), 0) << i;
    }

    // Each switch back decodes the background again: the previous decode was let go.
    EXPECT_EQ (panel.seam.decodes (71), 11);
    EXPECT_EQ (panel.seam.decodes (16), 10);
    EXPECT_EQ (panel.seam.decodes (124), 11 * lampFrames);
}

TEST (R46GUITheme, ASwitchShowsTheOldLookUntilEveryPictureOfTheNewOneIsMadeAndNoPaintDecodes)
{
    Panel panel;
    repainttest::ScreenAnswer screen;

    // Renders the panel and all its children into a fresh image, as the screen would show them.
    const auto whole = [&] {
        juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
        juce::Graphics g (image);
        panel->paintEntireComponent (g, false);
        return image;
    };

    // The background's picture where no control lies over it.
    const auto backgroundShown = [] (const juce::Image& image) {
        int number = 0, frame = -1;
        // If the pixel is not identified, the number stays 0, which fails the comparison with any
        // background.
        PictureSeam::identify (image.getPixelAt (8, 400), number, frame);
        return number;
    };

    for (const auto& [from, to] : { std::pair { 71, 16 }, { 16, 71 } })
    {
        const auto before = whole();
        ASSERT_TRUE (PictureSeam::waitForNewLook());
        ASSERT_EQ (backgroundShown (before), from);
        // The message-thread decode count is taken before the switch, so an unchanged count
        // afterwards means no picture was decoded during the switch or the paints.
        const auto inPaints = PictureSeam::decodesOnMessageThread();

        panel->themeBtn.setToggleState (! panel->themeBtn.getToggleState(), juce::sendNotificationSync);
        const auto during = whole();
        // All but the switch itself, and the stars, which go with the dark theme at once.
        juce::RectangleList<int> switchAndStars (panel->themeBtn.getBounds());
        switchAndStars.add (panel->extraComponent.getBounds());
        EXPECT_EQ (repainttest::changesOutside (before, during, switchAndStars), 0) << "the old look, whole";
        EXPECT_TRUE (LookChange::isPending());

        ASSERT_TRUE (PictureSeam::waitForNewLook());
        EXPECT_EQ (backgroundShown (whole()), to);
        EXPECT_EQ (PictureSeam::decodesOnMessageThread(), inPaints) << "every new picture made off the paints";
    }
}

TEST (R46GUITheme, ASwitchHasTheNewFramesMadeWithoutAPaintAndShowsTheNewLookWithItsStarsInOneRepaint)
{
    Panel panel;
    repainttest::ScreenAnswer screen;
    auto& stars = panel->extraComponent;

    const auto backgroundShown = [] (const juce::Image& image) {
        int number = 0, frame = -1;
        PictureSeam::identify (image.getPixelAt (8, 400), number, frame);
        return number;
    };

    repainttest::paint (*panel);
    ASSERT_TRUE (PictureSeam::waitForNewLook());
    // Records the repaint areas the panel asks for; the recording is cleared before each switch.
    RepaintRecorder asked (*panel);

    // Bright to dark, then back; the stars belong to the dark look.
    for (const auto& [from, to, dark] : { std::tuple { 71, 16, true }, std::tuple { 16, 71, false } })
    {
        ASSERT_EQ (backgroundShown (repainttest::paint (*panel)), from);
        ASSERT_TRUE (PictureSeam::waitForNewLook());
        const auto inPaints = PictureSeam::decodesOnMessageThread();
        asked.clear();

        panel->themeBtn.setToggleState (! panel->themeBtn.getToggleState(), juce::sendNotificationSync);
        // Right after the toggle, the panel must not ask for a whole repaint, because the old look
        // is still correct on screen.
        EXPECT_FALSE (asked.all().containsRectangle (panel->getLocalBounds())) << "the old look is on the screen already: not painted again whole";

        // The stars keep the old look's visibility until the change lands: hidden while bright
        // gives way to dark, then shown.
        EXPECT_EQ (stars.isVisible(), ! dark) << "the stars come and go with the new look";
        EXPECT_TRUE (LookChange::isPending());

        // No paint comes between: the stars' ticks go on.
        ASSERT_TRUE (testpump::until ([&] {
            // The stars' timer is driven by hand on each poll, so their ticks continue while the
            // panel waits for its pictures without being painted.
            stars.timerCallback (0);
            return PictureStoreSeam::preparingCount() == 0 && ! LookChange::isPending();
        }));
        EXPECT_TRUE (asked.all().containsRectangle (panel->getLocalBounds())) << "the new look is painted whole";
        EXPECT_EQ (stars.isVisible(), dark);

        EXPECT_EQ (backgroundShown (repainttest::paint (*panel)), to) << "shown at once";
        EXPECT_FALSE (stars.isShowingStandIn());
        // Star frames exist only in the dark look.
        EXPECT_EQ (stars.getFrames() != nullptr, dark);
        EXPECT_EQ (PictureSeam::decodesOnMessageThread(), inPaints) << "every new picture made off the paints";
    }
}
