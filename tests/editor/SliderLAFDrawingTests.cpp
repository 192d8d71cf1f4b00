/*
 * Tests LAFs::SliderLAF through knobrig::Knob, which pairs a look with a slider it can place and
 * draw, while PictureSeam counts picture decodes and cached frames by picture number. The tests
 * cover the frame index chosen from a proportion or a stepped value, the detent picture at the
 * resting value, the artwork picture each type uses in each theme and lit state, when film strips
 * are decoded and released, value box placement and colours, inline value text, the editor font,
 * and frames prepared ahead as a knob turns. Most expected numbers are fixed in tables; the
 * picture test reads them from the artwork inventory.
 */
#include <gtest/gtest.h>

#include "KnobRig.h"
#include "resources/ArtworkInventory.h"
#include "support/RepaintRecorder.h"
#include "support/NonFinite.h"

#include <cmath>
#include <limits>
#include <optional>

using knobrig::Knob;
using knobrig::Type;
using LAFs::SliderLAF;

TEST (SliderLAFDrawing, FrameFollowsPositionValueAndReversalWithNonFiniteInputsClamped)
{
    // The seam is created before any look draws, so it sees every decode.
    PictureSeam seam;
    SliderLAF knob (SliderLAF::txIn, false, false);
    SliderLAF stepped (SliderLAF::limiterMode, true, false);

    struct Row
    {
        const SliderLAF& look;
        double proportion, value;
        int frame;
    };

    // A continuous knob spans frames 0 to 120, so 0.5 gives 60, 0.004 × 120 = 0.48 gives 0 and
    // 0.996 × 120 = 119.52 gives 120; NaN and -inf give 0, +inf gives 120, and a finite 1.5 gives
    // -1. A stepped look uses the value instead: 2.7 gives 2; 3.0, -1 and 1e300 give -1; NaN and
    // -inf give 0, and +inf gives 2.
    const Row rows[] = {
        { knob, 0.5, 0, 60 },
        { knob, 0.004, 0, 0 },
        { knob, 0.996, 0, 120 },
        { knob, 1.0, 0, 120 },
        { knob, notANumber<double>, 0, 0 },
        { knob, -infinity<double>, 0, 0 },
        { knob, infinity<double>, 0, 120 },
        { knob, 1.5, 0, -1 },
        { stepped, 0, 2.7, 2 },
        { stepped, 0, 0.0, 0 },
        { stepped, 0, 3.0, -1 },
        { stepped, 0, -1.0, -1 },
        { stepped, 0, 1.0e300, -1 },
        { stepped, 0, notANumber<double>, 0 },
        { stepped, 0, -infinity<double>, 0 },
        { stepped, 0, infinity<double>, 2 },
    };

    for (auto& row : rows)
        EXPECT_EQ (row.look.frameIndexFor (row.proportion, row.value), row.frame)
            << row.look.sliderType << " p " << row.proportion << " v " << row.value;

    // The reversed strip of an inline knob counts from its end once it has its value box.
    Knob limiter (SliderLAF::limiterThreshold, false, true, 120, 34);
    limiter.look.reversedStrip = true;
    // The reversed counting applies only after the draw has given the knob its value box; then 0
    // maps to 120, 1 to 0, and 0.5 still to 60.
    limiter.draw();
    EXPECT_EQ (limiter.look.frameIndexFor (0.0, 0), 120);
    EXPECT_EQ (limiter.look.frameIndexFor (1.0, 0), 0);
    EXPECT_EQ (limiter.look.frameIndexFor (0.5, 0), 60);

    // And a paint shows the frame the position gives.
    Knob drawn (SliderLAF::txIn);
    drawn.slider.setValue (7.0);
    int number = 0, frame = 0;
    // Reports the picture number and frame painted at that point; value 7 is expected to show
    // frame 84 of picture 114.
    ASSERT_TRUE (drawn.drawnAt ({ 35, 35 }, number, frame));
    EXPECT_EQ (number, 114);
    EXPECT_EQ (frame, 84);

    // A type without a strip draws nothing at all.
    Knob twin (SliderLAF::stepTwin);
    EXPECT_FALSE (twin.drawnAt ({ 35, 35 }, number, frame));
}

TEST (SliderLAFDrawing, DetentPictureShowsOnlyAtTheRestingValue)
{
    PictureSeam seam;

    struct Row
    {
        Type type;
        Type loaded;
        double minimum, maximum, value;
        int shown;
    };

    // A value within 0.00004 of the resting point still shows the detent picture, while 0.0001
    // falls back to the plain strip; mix has detents at both ends, and loading the compact mix
    // pictures gives different numbers.
    const Row rows[] = {
        { SliderLAF::txIn, SliderLAF::txIn, -12, 12, 0.0, 115 },
        { SliderLAF::txIn, SliderLAF::txIn, -12, 12, 0.00004, 115 },
        { SliderLAF::txIn, SliderLAF::txIn, -12, 12, -0.00004, 115 },
        { SliderLAF::txIn, SliderLAF::txIn, -12, 12, 0.0001, 114 },
        { SliderLAF::mix, SliderLAF::mix, 0, 100, 100.0, 111 },
        { SliderLAF::mix, SliderLAF::mix, 0, 100, 0.0, 110 },
        { SliderLAF::mix, SliderLAF::mixCompact, 0, 100, 100.0, 62 },
        { SliderLAF::mix, SliderLAF::mixCompact, 0, 100, 0.0, 63 },
        { SliderLAF::out, SliderLAF::out, -12, 12, 0.0, 117 },
        { SliderLAF::bias, SliderLAF::bias, -12, 12, 0.0, 107 },
    };

    for (auto& row : rows)
    {
        Knob knob (row.type);
        // The knob keeps its own type, while setupLAF loads the pictures of the row's loaded type.
        knob.look.setupLAF (row.loaded);
        knob.slider.setRange (row.minimum, row.maximum);
        knob.slider.setValue (row.value);

        int number = 0, frame = 0;
        ASSERT_TRUE (knob.drawnAt ({ 35, 20 }, number, frame)) << row.type;
        EXPECT_EQ (number, row.shown) << row.type << " loaded " << row.loaded << " at " << row.value;
    }
}

TEST (SliderLAFDrawing, EveryTypeAsksForItsPicturesInEachThemeAndLitState)
{
    using P = artwork::Picture;

    // What each type shows, by the art's own names: a wrong number in the
    // look's table names another picture, another theme or another frame count.
    struct Row
    {
        Type type;
        P strip;
        std::optional<P> lit, detent;
    };

    const Row rows[] = {
        { SliderLAF::osType, P::osTypeSwitch, {}, {} },
        { SliderLAF::limiterThreshold, P::limiterThreshold, {}, {} },
        { SliderLAF::limiterRelease, P::limiterRelease, {}, {} },
        { SliderLAF::attack, P::attack, P::attackLit, {} },
        { SliderLAF::release, P::release, P::releaseLit, {} },
        { SliderLAF::threshold, P::threshold, {}, {} },
        { SliderLAF::ratio, P::ratio, {}, {} },
        { SliderLAF::overDrive, P::overdrive, {}, P::overdriveDetent },
        { SliderLAF::txIn, P::txIn, {}, P::txInDetent },
        { SliderLAF::out, P::out, {}, P::outDetent },
        { SliderLAF::bias, P::bias, {}, {} },
        { SliderLAF::link, P::link, P::linkLit, {} },
        { SliderLAF::makeup, P::makeup, {}, P::makeupDetent },
        { SliderLAF::mix, P::mix, {}, P::mixDetent },
        { SliderLAF::psi, P::psi, {}, {} },
        { SliderLAF::knee, P::knee, {}, {} },
        { SliderLAF::dynamics, P::dynamics, {}, {} },
        { SliderLAF::scHpf, P::scHpf, {}, {} },
        { SliderLAF::hammer, P::hammerSwitch, {}, {} },
        { SliderLAF::meterMode, P::meterModeSwitch, {}, {} },
        { SliderLAF::limiterMode, P::limiterModeSwitch, {}, {} },
        { SliderLAF::clipperKnee, P::clipperKnee, {}, {} },
        { SliderLAF::txInCompact, P::txInCompact, {}, P::txInCompactDetent },
        { SliderLAF::makeupCompact, P::makeupCompact, {}, P::makeupCompactDetent },
        { SliderLAF::scHpfCompact, P::scHpfCompact, {}, P::scHpfCompactDetent },
        { SliderLAF::mixCompact, P::mixCompact, {}, P::mixCompactDetent },
    };

    // The art's picture of that kind in that theme, or 0.
    const auto pictureOf = [] (P picture, int theme) {
        // Shared entries match either theme; theme 1 picks bright and any other value picks dark,
        // and the first match is returned.
        for (const auto& entry : artwork::ArtworkInventory::all())
            if (entry.picture == picture
                && (entry.theme == artwork::Theme::shared || entry.theme == (theme == 1 ? artwork::Theme::bright : artwork::Theme::dark)))
                return &entry;

        return static_cast<const artwork::ImageEntry*> (nullptr);
    };

    PictureSeam seam;

    for (auto& row : rows)
    {
        for (int theme : { 0, 1 })
        {
            for (int lit : { 0, 1 })
            {
                Knob knob (row.type);
                // Theme and lit state are set before setupLAF, which picks the pictures from them.
                knob.look.theme = theme;
                knob.look.litStrip = lit;
                knob.look.setupLAF (row.type);

                const auto where = juce::String ("type ") + juce::String ((int) row.type) + " theme " + juce::String (theme)
                                   + " lit " + juce::String (lit);
                // The lit picture is expected only when lit is 1 and the row has one; otherwise
                // the type's plain strip.
                const auto* strip = pictureOf (lit == 1 && row.lit ? *row.lit : row.strip, theme);
                ASSERT_NE (strip, nullptr) << where;

                EXPECT_EQ (knob.look.getStripNumber(), strip->number) << where;
                EXPECT_EQ (knob.look.frameCount, (float) strip->frames) << where;
                const auto* detent = row.detent ? pictureOf (*row.detent, theme) : nullptr;
                EXPECT_EQ (knob.look.getDetentNumber(), detent != nullptr ? detent->number : 0) << where;

                // The paint draws exactly that picture (in the middle of the range, off any detent).
                knob.slider.setValue (3.0);
                int number = 0, frame = 0;
                // Value 3 is off every detent, so the paint shows the strip picture itself; when
                // nothing is drawn the number compares as 0.
                const auto drawn = knob.drawnAt ({ 35, 5 }, number, frame);
                EXPECT_EQ (drawn ? number : 0, strip->number) << where;
            }
        }

        // Called after each type, so strips no longer held are dropped before the next type is
        // tested.
        FilmStrip::releaseUnused();
    }

    // A step twin has no strip.
    {
        Knob twin (SliderLAF::stepTwin);
        EXPECT_EQ (twin.look.getStripNumber(), 0);
        EXPECT_EQ (twin.look.getDetentNumber(), 0);
        // A step twin keeps a frame count of 100 with neither strip nor detent picture.
        EXPECT_EQ (twin.look.frameCount, 100.0f);
    }

    // The stepped switches' positions; a compact picture set keeps the look's own type.
    EXPECT_EQ (SliderLAF (SliderLAF::osType, true, false).numSteps, 2);
    EXPECT_EQ (SliderLAF (SliderLAF::osType, false, false).numSteps, 3);
    EXPECT_EQ (SliderLAF (SliderLAF::meterMode, true, false).numSteps, 2);
    EXPECT_EQ (SliderLAF (SliderLAF::hammer, true, false).numSteps, 3);

    SliderLAF txIn (SliderLAF::txIn, false, false);
    txIn.setupLAF (SliderLAF::txInCompact);
    EXPECT_EQ (txIn.sliderType, SliderLAF::txIn);
    EXPECT_EQ (txIn.getStripNumber(), 67);

    // The side-chain filter clears a detent picture; other types without one keep it.
    txIn.setupLAF (SliderLAF::bias);
    EXPECT_EQ (txIn.getDetentNumber(), 66);
    txIn.setupLAF (SliderLAF::scHpf);
    EXPECT_EQ (txIn.getDetentNumber(), 0);
}

TEST (SliderLAFDrawing, PicturesAreDecodedWhenDrawnOnceAndOnlyInTheCurrentTheme)
{
    PictureSeam seam;

    {
        Knob first (SliderLAF::txIn), second (SliderLAF::txIn);

        for (auto* knob : { &first, &second })
        {
            knob->look.theme = 0;
            knob->look.setupLAF (knob->look.sliderType);
            knob->slider.setValue (5.0);
        }

        // Setting up the two looks decodes nothing; pictures load only when drawn.
        EXPECT_EQ (seam.totalDecodes(), 0) << "nothing at construction";
        first.draw();
        second.draw();
        // Both knobs draw the same dark strip, which is decoded once, and its detent is not
        // decoded because value 5 is off it.
        EXPECT_EQ (seam.decodes (33), 1);
        EXPECT_EQ (seam.decodes (114), 0) << "the bright strip was never drawn";
        EXPECT_EQ (seam.decodes (32), 0) << "no detent picture while the value is off it";

        // Back to bright: the dark strip goes once nothing holds it.
        for (auto* knob : { &first, &second })
        {
            knob->look.theme = 1;
            knob->look.setupLAF (knob->look.sliderType);
            knob->draw();
        }

        // After both knobs switch to bright and the new look is ready, releaseUnused drops the
        // dark strip, so a fresh FilmStrip on 33 decodes it a second time.
        ASSERT_TRUE (PictureSeam::waitForNewLook());
        FilmStrip::releaseUnused();
        FilmStrip dark (33);
        dark.getFrame (0);
        EXPECT_EQ (seam.decodes (33), 2);
        EXPECT_EQ (seam.decodes (114), seam.cachedFrames (114)) << "each frame shown or made ahead, once";
    }

    // A lit frame is decoded only when a flash shows it, and stays for the
    // next flash while the step switch is on.
    Knob attack (SliderLAF::attack);
    attack.draw();
    // Turning step mode on without a flash decodes no lit frame.
    attack.look.stepModeFlag = 1;
    attack.draw();
    EXPECT_EQ (seam.decodes (97), 0);

    // Two flashes each show the lit strip, yet it is decoded once in total because it is kept
    // while step mode stays on.
    for (int flash = 0; flash < 2; ++flash)
    {
        attack.look.litStrip = 1;
        attack.look.setupLAF (attack.look.sliderType);
        attack.draw();
        attack.look.litStrip = 0;
        attack.look.setupLAF (attack.look.sliderType);
        attack.draw();
    }

    ASSERT_TRUE (PictureSeam::waitForPrepared());
    EXPECT_EQ (seam.decodes (97), 1);
    attack.look.stepModeFlag = 0;
    attack.draw();
    EXPECT_EQ (seam.cachedFrames (97), 0) << "step mode off lets the lit strip go";
}

TEST (SliderLAFDrawing, ValueBoxPlacementFollowsTheType)
{
    struct Row
    {
        Type type;
        bool inlineValue;
        int width, height, panelWidth;
        juce::Rectangle<int> box, textArea;
        float fontHeight, fontScale;
    };

    // Inline types get a box of their own width at the top, with clipper knee shifted right to x
    // 24, and text at 0.7 horizontal scale; the threshold row is measured on a 1924-wide panel.
    const Row rows[] = {
        { SliderLAF::limiterThreshold, true, 120, 34, 962, { 4, 0, 120, 27 }, { 4, 0, 120, 30 }, 25.5f, 0.7f },
        { SliderLAF::limiterRelease, true, 120, 34, 962, { 4, 0, 120, 27 }, { 4, 0, 120, 30 }, 25.5f, 0.7f },
        { SliderLAF::clipperKnee, true, 120, 34, 962, { 24, 0, 120, 27 }, { 24, 0, 120, 30 }, 25.5f, 0.7f },
        { SliderLAF::txIn, false, 70, 90, 962, { 2, 71, 67, 19 }, { 2, 71, 67, 19 }, 15.2f, 1.0f },
        { SliderLAF::threshold, false, 113, 130, 1924, { -11, 91, 134, 38 }, { -11, 91, 134, 38 }, 30.4f, 1.0f },
    };

    for (auto& row : rows)
    {
        Knob knob (row.type, false, row.inlineValue, row.width, row.height, row.panelWidth);
        knob.draw();
        ASSERT_NE (knob.valueBox(), nullptr) << row.type;
        EXPECT_EQ (knob.valueBox()->getBounds(), row.box) << row.type;
        EXPECT_EQ (knob.look.valueTextArea, row.textArea) << row.type;
        EXPECT_FLOAT_EQ (knob.look.lookFont.getHeight(), row.fontHeight) << row.type;
        EXPECT_FLOAT_EQ (knob.look.lookFont.getHorizontalScale(), row.fontScale) << row.type;
    }

    // Without parent and display, the knob's own width stands in.
    SliderLAF look (SliderLAF::txIn, false, false);
    MSlider lone;
    lone.setBounds (0, 0, 700, 90);
    // The 49-wide box starts at 326, so its centre, 326 + 24.5 = 350.5, sits in the middle of the
    // 700-wide slider.
    EXPECT_EQ (look.getSliderLayout (lone).textBoxBounds, juce::Rectangle<int> (326, 76, 49, 14));
    EXPECT_TRUE (look.getSliderLayout (lone).sliderBounds.isEmpty());
}

TEST (SliderLAFDrawing, PlacingAttachesAndPreparesTheValueBoxOfEachKindSoThatPaintsAskForNoRepaint)
{
    PictureSeam seam;
    Knob plain (SliderLAF::txIn);
    Knob inlined (SliderLAF::limiterThreshold, false, true, 120, 34);
    Knob stepped (SliderLAF::limiterMode, true, false);

    for (auto* knob : { &plain, &inlined, &stepped })
    {
        // Placing the knob records the slider in the look as its attached slider.
        EXPECT_EQ (knob->look.attachedSlider.getComponent(), &knob->slider);

        RepaintRecorder recorder (knob->slider);
        // Drawing each of the three kinds must request no repaint of the slider.
        EXPECT_TRUE (recorder.during ([&] { knob->draw(); }).isEmpty()) << knob->look.sliderType;
    }

    auto& box = *plain.valueBox();
    EXPECT_TRUE (box.isVisible());
    EXPECT_EQ (box.getAlpha(), 0.0f) << "fades in only when the mouse comes";
    EXPECT_EQ (box.findColour (juce::Label::backgroundColourId), juce::Colour (0x99000000));
    EXPECT_EQ (box.findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (box.findColour (juce::Label::textWhenEditingColourId), juce::Colours::white);
    EXPECT_EQ (box.findColour (juce::Label::backgroundWhenEditingColourId), juce::Colours::black);
    EXPECT_EQ (box.findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (box.getJustificationType(), juce::Justification (juce::Justification::centred));

    EXPECT_FALSE (inlined.valueBox()->isVisible());
    EXPECT_EQ (inlined.valueBox()->findColour (juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    // The inline knob also has double-click return turned off.
    EXPECT_FALSE (inlined.slider.isDoubleClickReturnEnabled());
    EXPECT_FALSE (stepped.valueBox() != nullptr && stepped.valueBox()->isVisible());

    // Placing the knob again makes the box transparent again.
    plain.valueBox()->setAlpha (1.0f);
    // place() sets the box's alpha back to 0 after it was raised to 1.
    plain.place();
    EXPECT_EQ (plain.valueBox()->getAlpha(), 0.0f);

    // A knob without value box loses its text box, at once when already attached.
    plain.look.switchOffValueLabel();
    // The already attached slider loses its text box at once, so the label is gone.
    EXPECT_EQ (plain.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (plain.valueBox(), nullptr);
}

TEST (SliderLAFDrawing, InlineValueIsDrawnInYellowWithOneDecimalUnlessBeingEdited)
{
    PictureSeam seam;
    // An inline limiter release knob at 240x68 with value 4.25.
    Knob knob (SliderLAF::limiterRelease, false, true, 240, 68);
    knob.slider.setValue (4.25);

    auto yellowPixels = [&knob] {
        const auto image = knob.draw();
        int count = 0;

        // Counts pixels with red and green above 180 and blue below 120 as yellow.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 180 && c.getGreen() > 180 && c.getBlue() < 120)
                    ++count;

        return count;
    };

    EXPECT_GT (yellowPixels(), 50);

    // A double click on the slider opens the value box's editor, and while it is being edited no
    // yellow value text is drawn.
    knob.look.mouseDoubleClick (knobrig::eventOn (knob.slider, {}, 2));
    ASSERT_TRUE (knob.valueBox()->isBeingEdited());
    EXPECT_EQ (yellowPixels(), 0);
}

TEST (SliderLAFDrawing, EditorFontIsAppliedOnlyWhenItDiffers)
{
    SliderLAF look (SliderLAF::txIn, false, false);
    juce::TextEditor editor;
    editor.setBounds (0, 0, 60, 20);
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    juce::Graphics g (image);

    // The first call sets centred justification and a 17-point font on the editor.
    look.fillTextEditorBackground (g, 60, 20, editor);
    EXPECT_EQ (editor.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 17.0f);

    // A second paint changes nothing, so it asks for no further repaint.
    const auto before = editor.getFont();
    look.fillTextEditorBackground (g, 60, 20, editor);
    EXPECT_TRUE (editor.getFont() == before);
    // Alpha 0 at the centre shows that the call filled no background.
    EXPECT_EQ (image.getPixelAt (30, 10).getAlpha(), 0) << "the background is not painted";
}

TEST (SliderLAFDrawing, AKnobTurnedFrameByFrameFindsEachFrameItShowsMadeAhead)
{
    PictureSeam seam;
    Knob knob (SliderLAF::txIn);
    const juce::Point<int> centre (35, 45);
    int number = 0, frame = -1;
    ASSERT_TRUE (knob.drawnAt (centre, number, frame));
    EXPECT_EQ (frame, 0);

    // One frame at a time either way, as a drag or a host's automation moves it.
    for (int to : { 1, 2, 3, 4, 3, 2 })
    {
        // Each value is chosen so that the knob lands on frame `to`, one frame from where it was.
        knob.slider.setValue (to * 10.0 / (knob.look.frameCount - 1.0f), juce::sendNotificationSync);
        // Waits until the frames made ahead are ready, so any decode during the paint below would
        // show in the count.
        ASSERT_TRUE (PictureSeam::waitForPrepared());
        const auto made = seam.totalDecodes();
        ASSERT_TRUE (knob.drawnAt (centre, number, frame));
        EXPECT_EQ (frame, to);
        EXPECT_EQ (seam.totalDecodes(), made) << "the paint of frame " << to << " only copies";
    }

    // The turn reached no frame past 4, so frames 5 and 6 could only have been made ahead.
    EXPECT_EQ (seam.decodes (knob.look.getStripNumber()), 7) << "frames 0 to 6, each made once";
}
