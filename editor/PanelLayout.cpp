/*
 * Holds the main panel's placement table and the arithmetic that turns its design units into
 * pixels. makeEntries builds the table once, and entries and find hand out its rows. boundsOf
 * picks a row's compact or full area, resolves a bottom-anchored y through areaOf, and scales it
 * with scale, scaleX and scaleY. The preset browser's place comes from the panel size alone. Drag
 * distances and the knee and ratio step buttons come from a knob's pixel bounds rather than from
 * the table.
 */
#include "editor/PanelLayout.h"

namespace
{
    using How = PanelLayout::How;
    using Entry = PanelLayout::Entry;

    Entry same (const char* name, PanelLayout::Area a, How how)
    {
        return { name, a, a, how };
    }

    // Rows go in placement order, the common ones first; fields left out keep their zero defaults.
    juce::Array<Entry> makeEntries()
    {
        juce::Array<Entry> e;

        // Common to both layouts.
        e.add (same ("extraComponent", { 2.5f, 26.5f, 957.0f, 265.0f }, How::bounds));
        e.add (same ("bypassBtn", { 3.0f, 2.5f, 30.0f, 19.0f }, How::button));
        e.add (same ("phaseBtn", { 35.0f, 2.5f, 29.0f, 19.0f }, How::button));
        e.add (same ("scBtn", { 66.0f, 2.5f, 29.0f, 19.0f }, How::button));
        e.add (same ("hammerSldr", { 97.0f, 2.5f, 29.0f, 19.0f }, How::sliderPos));
        e.add (same ("hissBtn", { 128.0f, 2.5f, 32.5f, 19.0f }, How::button));
        e.add (same ("subBtn", { 162.5f, 2.5f, 32.5f, 19.0f }, How::button));
        e.add (same ("osBtn", { 197.0f, 2.5f, 30.0f, 19.0f }, How::button));
        e.add (same ("osTypeSldr", { 229.0f, 2.5f, 38.5f, 19.0f }, How::sliderPos));
        e.add (same ("abBtn", { 602.5f, 2.5f, 48.0f, 19.0f }, How::button));
        e.add (same ("abStoreBtn", { 652.5f, 2.5f, 32.0f, 19.0f }, How::button));
        e.add (same ("themeBtn", { 933.0f, 27.5f, 25.0f, 25.0f }, How::button));
        e.add (same ("easyBtn", { 877.5f, 31.5f, 32.5f, 16.0f }, How::button));

        // Compact, then full.
        e.add ({ "thresholdSldr", { 85.5f, 95.5f, 112.5f, 130.0f }, { 89.0f, 95.5f, 112.5f, 130.0f }, How::sliderPos });
        e.add ({ "psiSldr", { 695.5f, 64.0f, 76.0f, 201.5f }, { 405.0f, 59.5f, 76.0f, 201.5f }, How::sliderPos });
        e.add (same ("dynamicsSldr", { 682.5f, 270.0f, 241.5f, 79.5f }, How::sliderPos));
        e.add ({ "attackSldr", { 12.0f, 59.5f, 76.0f, 201.5f }, { 15.5f, 59.5f, 76.0f, 201.5f }, How::sliderPos });
        e.add ({ "attackStpSldr", { 12.0f, 59.5f, 76.0f, 201.5f }, { 15.5f, 59.5f, 76.0f, 201.5f }, How::sliderPos });
        e.add ({ "kneeSldr", { 867.5f, 64.0f, 76.0f, 201.5f }, { 577.0f, 59.5f, 76.0f, 201.5f }, How::sliderPos });
        e.add (same ("ratioFeelBtn", { 511.0f, 227.5f, 37.5f, 22.0f }, How::button));
        e.add ({ "ratioSldr", { 765.0f, 99.5f, 112.5f, 130.0f }, { 473.5f, 95.5f, 112.5f, 130.0f }, How::sliderPos });
        e.add ({ "releaseSldr", { 183.0f, 59.5f, 76.0f, 201.5f }, { 186.5f, 59.5f, 76.0f, 201.5f }, How::sliderPos });
        e.add ({ "releaseStpSldr", { 183.0f, 59.5f, 76.0f, 201.5f }, { 186.5f, 59.5f, 76.0f, 201.5f }, How::sliderPos });
        // The trailing 24 and 22 set pictureW and pictureH, the switch picture's size in design
        // units.
        e.add ({ "stepContBtn", { 133.5f, 224.5f, 31.2f, 28.6f }, { 128.5f, 224.5f, 31.2f, 28.6f }, How::button, 24.0f, 22.0f });
        e.add (same ("scHpfFeelBtn", { 337.5f, 298.0f, 37.5f, 22.0f }, How::button));
        e.add ({ "scHpfFreqSldr", { 619.0f, 84.0f, 69.0f, 90.0f }, { 260.0f, 260.5f, 152.0f, 77.5f }, How::sliderPos });
        e.add ({ "mixSldr", { 619.0f, 190.0f, 69.0f, 90.0f }, { 553.5f, 310.0f, 69.0f, 90.0f }, How::sliderPos });
        e.add ({ "makeupSldr", { 273.5f, 190.0f, 69.0f, 90.0f }, { 442.0f, 310.0f, 69.0f, 90.0f }, How::sliderPos });
        e.add ({ "txInSldr", { 273.5f, 84.5f, 69.0f, 90.0f }, { 55.0f, 310.0f, 69.0f, 90.0f }, How::sliderPos });

        Entry trimOut = same ("trimOutSldr", { 585.0f, 281.0f, 69.0f, 45.0f }, How::sliderPos);
        trimOut.imageWidth = 41.4f;
        trimOut.centreX = 0.5f;
        trimOut.centreY = 0.3f;
        e.add (trimOut);

        e.add (same ("biasSldr", { 164.0f, 310.0f, 69.0f, 90.0f }, How::sliderPos));
        e.add (same ("odSldr", { 289.0f, 144.5f, 95.0f, 102.5f }, How::sliderPos));
        e.add ({ "linkSldr", { 260.0f, 559.0f, 152.0f, 64.5f }, { 260.0f, 59.0f, 152.0f, 72.5f }, How::sliderPos });
        e.add ({ "linkStepSldr", { 265.0f, 559.0f, 152.0f, 72.5f }, { 265.0f, 59.0f, 152.0f, 72.5f }, How::sliderPos });
        e.add ({ "linkStepContBtn", { 301.0f, 550.5f, 31.2f, 28.6f }, { 301.0f, 50.5f, 31.2f, 28.6f }, How::button, 24.0f, 22.0f });
        e.add (same ("soulBtn", { 321.5f, 340.0f, 55.5f, 33.0f }, How::button));
        e.add (same ("lookAheadBtn", { 321.5f, 366.5f, 55.5f, 33.0f }, How::button));
        // Its y is -16, so areaOf places it 16 units above the bottom edge: at 395 in the full
        // layout and 265 in the compact one.
        e.add (same ("saveSizeBtn", { 927.0f, -16.0f, 32.5f, 16.0f }, How::button));
        e.add ({ "ioMeter", { 361.0f, 60.0f, 241.0f, 202.5f }, { 681.0f, 55.0f, 241.0f, 202.5f }, How::bounds });
        e.add (same ("bwLimiterModeSldr", { 693.0f, 2.5f, 37.5f, 19.0f }, How::sliderPos));
        e.add (same ("bwLimiterThrSldr", { 733.0f, 3.5f, 60.0f, 19.0f }, How::sliderPos));
        e.add (same ("bwLimiterRlsSldr", { 795.5f, 3.5f, 60.0f, 19.0f }, How::sliderPos));
        e.add (same ("clipperKneeSldr", { 795.5f, 3.5f, 60.0f, 19.0f }, How::sliderPos));
        e.add (same ("outputGrMeter", { 858.0f, 3.5f, 52.0f, 17.0f }, How::bounds));
        e.add (same ("lmtClpLedBtn", { 487.0f, 272.5f, 43.5f, 43.5f }, How::button));
        e.add ({ "sectionGrMeter", { 80.0f, 90.0f, 122.5f, 105.0f }, { 81.0f, 88.5f, 128.0f, 105.0f }, How::bounds });

        return e;
    }
}

// Built on the first call and kept for the program's life, so the pointers find returns stay
// valid; the static's initialisation is thread-safe.
const juce::Array<PanelLayout::Entry>& PanelLayout::entries()
{
    static const auto table = makeEntries();
    return table;
}

const PanelLayout::Entry* PanelLayout::find (const juce::String& name)
{
    for (auto& e : entries())
        if (name == e.name)
            return &e;

    return nullptr;
}

// The product is formed in float and divided in double, then truncated toward zero: v = 3 at width
// 1924 gives 5772 / 962 = 6, while 0.5 at width 962 gives 0 rather than rounding up.
int PanelLayout::scaleX (float v, int width) noexcept
{
    return (int) ((double) (v * (float) width) / designWidth);
}

int PanelLayout::scaleY (float v, int height, double designHeight) noexcept
{
    return (int) ((double) (v * (float) height) / designHeight);
}

// Each field is scaled and truncated on its own, so the right edge is the truncated x plus the
// truncated w, which can differ by a pixel from the truncated scaled right edge.
juce::Rectangle<int> PanelLayout::scale (Area a, int width, int height, double designHeight) noexcept
{
    return { scaleX (a.x, width), scaleY (a.y, height, designHeight),
             scaleX (a.w, width), scaleY (a.h, height, designHeight) };
}

PanelLayout::Area PanelLayout::areaOf (const Entry& e, bool compact, double designHeight) noexcept
{
    auto a = compact ? e.compact : e.full;

    if (a.y < 0.0f)
        a.y = (float) designHeight + a.y;

    return a;
}

juce::Rectangle<int> PanelLayout::boundsOf (const Entry& e, bool compact, int width, int height)
{
    const auto designHeight = compact ? compactDesignHeight : fullDesignHeight;
    auto a = areaOf (e, compact, designHeight);

    // Knob places are handed to setSliderPos in half units and halved again.
    if (e.how == How::sliderPos)
        a = { (a.x * 2.0f) / 2.0f, (a.y * 2.0f) / 2.0f, (a.w * 2.0f) / 2.0f, (a.h * 2.0f) / 2.0f };

    return scale (a, width, height, designHeight);
}

// Only the height ignores the panel's height and follows its width: at 962 × 411 this gives x 240,
// y 3, width 481 and height 196 (0.204 × 962 = 196.2, truncated).
juce::Rectangle<int> PanelLayout::browserBounds (int width, int height) noexcept
{
    return { (int) (0.25f * (float) width), (int) (0.008f * (float) height),
             (int) (0.5f * (float) width), (int) (0.204f * (float) width) };
}

// Unlike scaleX and scaleY, nothing is truncated: the width is divided in float and the height in
// double, so a 24 × 22 picture at the design size stays 24 × 22.
juce::Point<float> PanelLayout::stepSwitchPictureSize (float w, float h, int width, int height, double designHeight) noexcept
{
    return { w * (float) width / (float) designWidth, (float) ((double) (h * (float) height) / designHeight) };
}

// Half units are halved before scaling: 41.4 half units at width 1924 gives 41.4 px. Values of 0
// or less come back as 0 or less.
float PanelLayout::pictureWidth (float halfUnits, int width) noexcept
{
    return (halfUnits * 0.5f * (float) width) / (float) designWidth;
}

// Exact names are checked against the three lists, then against the two single knobs; any other
// name gets none and so a distance of 0.
PanelLayout::Drag PanelLayout::dragOf (const juce::String& name)
{
    static const juce::StringArray tall { "attackSldr", "attackStpSldr", "releaseSldr", "releaseStpSldr", "kneeSldr", "psiSldr" };
    static const juce::StringArray round { "txInSldr", "trimOutSldr", "biasSldr", "makeupSldr", "mixSldr", "odSldr" };
    static const juce::StringArray wide { "linkSldr", "linkStepSldr", "dynamicsSldr" };

    if (tall.contains (name))
        return Drag::tall;
    if (round.contains (name))
        return Drag::round;
    if (wide.contains (name))
        return Drag::wide;
    if (name == "thresholdSldr")
        return Drag::threshold;
    if (name == "ratioSldr")
        return Drag::ratio;

    return Drag::none;
}

// Products are truncated: a tall knob 201 px high gets int(180.9) = 180 px of travel, and a round
// knob 69 px wide gets int(89.7) = 89.
int PanelLayout::dragDistance (Drag d, juce::Rectangle<int> knob) noexcept
{
    switch (d)
    {
        case Drag::tall:
            return (int) (0.9 * knob.getHeight());
        case Drag::threshold:
            return (int) (1.35 * knob.getHeight());
        case Drag::ratio:
            return knob.getHeight();
        case Drag::round:
            return (int) (1.3 * knob.getWidth());
        case Drag::wide:
            return (int) (0.8 * knob.getWidth());
        case Drag::none:
            break;
    }

    return 0;
}

namespace
{
    // Positions are fractions of the knob's pixel bounds, so fractions below 0 or above 1 put a
    // button outside the knob; sizes come from design units.
    juce::Rectangle<int> stepButton (juce::Rectangle<int> knob, float fx, float fy, float w, float h,
                                     int width, int height, double designHeight) noexcept
    {
        const auto x = (int) ((float) knob.getX() + fx * (float) knob.getWidth());
        const auto y = (int) ((float) knob.getY() + fy * (float) knob.getHeight());
        return { x, y, PanelLayout::scaleX (w, width), PanelLayout::scaleY (h, height, designHeight) };
    }
}

// Five 20 × 20 buttons; an out-of-range index gives an empty rectangle at the origin.
juce::Rectangle<int> PanelLayout::kneeStepBounds (int index, juce::Rectangle<int> knob, int width, int height, double designHeight) noexcept
{
    static constexpr float fx[] { 0.37f, 0.64f, 0.73f, 0.64f, 0.35f };
    static constexpr float fy[] { 0.85f, 0.65f, 0.42f, 0.17f, 0.0f };

    if (index < 0 || index >= numKneeSteps)
        return {};

    // Every button starts from the tables; the top one (index 4) then has its y replaced, so its
    // fy of 0 does not place it: a knob at y 100 and 200 px high puts it at 100 - 6 = 94.
    auto r = stepButton (knob, fx[index], fy[index], 20.0f, 20.0f, width, height, designHeight);

    // The top button's offset is a double: the sum is formed wide, then narrowed.
    if (index == 4)
        r.setY ((int) (float) ((double) knob.getY() + (double) knob.getHeight() * -0.03));

    return r;
}

// Seven 25 × 20 buttons in an arc from the lower left, over the top at index 3, to the lower
// right, reaching past the knob's sides where fx is below 0 or is 1.
juce::Rectangle<int> PanelLayout::ratioStepBounds (int index, juce::Rectangle<int> knob, int width, int height, double designHeight) noexcept
{
    static constexpr float fx[] { -0.05f, -0.2f, -0.05f, 0.4f, 0.86f, 1.0f, 0.86f };
    static constexpr float fy[] { 0.74f, 0.38f, 0.0f, -0.15f, 0.0f, 0.38f, 0.74f };

    if (index < 0 || index >= numRatioSteps)
        return {};

    return stepButton (knob, fx[index], fy[index], 25.0f, 20.0f, width, height, designHeight);
}
