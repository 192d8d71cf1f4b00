#pragma once

#include <juce_graphics/juce_graphics.h>

/** The main panel's arrangement: fixed places in a design space 962 units wide
    and 411 (full) or 281 (compact) units high, stretched to the panel's size.

    The arithmetic is kept exactly as the pictures were drawn for it: a product
    in single precision, the division in double precision, the quotient
    truncated toward zero.
*/
struct PanelLayout
{
    static constexpr double designWidth = 962.0;
    static constexpr double fullDesignHeight = 411.0;
    static constexpr double compactDesignHeight = 281.0;

    /** A place in design units. */
    struct Area
    {
        float x, y, w, h;
    };

    enum class How
    {
        bounds, // bounds only (meters, the animation strip)
        button, // bounds, then the look's picture area
        sliderPos // setSliderPos with the entry's picture values (0: none)
    };

    struct Entry
    {
        const char* name;
        Area compact, full; // a negative y counts up from the bottom edge
        How how;
        float pictureW = 0, pictureH = 0; // step switches: picture size in design units
        float imageWidth = 0, centreX = 0, centreY = 0; // sliderPos picture values (half units, fractions)
    };

    /** Every placed child, the common ones first, in the order they are placed. */
    static const juce::Array<Entry>& entries();
    static const Entry* find (const juce::String& name);

    static int scaleX (float v, int width) noexcept;
    static int scaleY (float v, int height, double designHeight) noexcept;
    static juce::Rectangle<int> scale (Area, int width, int height, double designHeight) noexcept;

    /** An entry's place in design units for a layout, counted from the bottom where it asks. */
    static Area areaOf (const Entry&, bool compact, double designHeight) noexcept;

    /** Where an entry goes in a panel of the given size and layout. */
    static juce::Rectangle<int> boundsOf (const Entry&, bool compact, int width, int height);

    /** The preset browser's place: its height follows the panel's width. */
    static juce::Rectangle<int> browserBounds (int width, int height) noexcept;

    /** A step switch's picture size in pixels. */
    static juce::Point<float> stepSwitchPictureSize (float w, float h, int width, int height, double designHeight) noexcept;

    /** A knob's picture width in pixels for a width in half design units; 0 or less: none. */
    static float pictureWidth (float halfUnits, int width) noexcept;

    /** Pixels of mouse travel over a knob's whole range; 0 for knobs the layout leaves alone. */
    enum class Drag
    {
        none,
        tall, // 0.9 x height
        threshold, // 1.35 x height
        ratio, // 1.0 x height
        round, // 1.3 x width
        wide // 0.8 x width
    };

    static Drag dragOf (const juce::String& name);
    static int dragDistance (Drag, juce::Rectangle<int> knob) noexcept;

    /** The knee's five and the ratio's seven step buttons around their knob. */
    static constexpr int numKneeSteps = 5;
    static constexpr int numRatioSteps = 7;
    static juce::Rectangle<int> kneeStepBounds (int index, juce::Rectangle<int> knob, int width, int height, double designHeight) noexcept;
    static juce::Rectangle<int> ratioStepBounds (int index, juce::Rectangle<int> knob, int width, int height, double designHeight) noexcept;
};
