/*
 * Checks three drawing and hit-testing behaviours of the browser's controls. An MToggleButton must
 * answer hit tests only inside its hitArea, which is given as fractions of its size. The button
 * must be painted by its look and feel, and the tree editor's look must fill a text editor's
 * background with translucent black. Each test builds the component, sizes it, and then reads
 * either hitTest results or pixels of a rendered image.
 */
#include "support/BrowserTestSupport.h"

#include "look/MToggleButton.h"
#include "browser/TreeEditorLAF.h"

TEST (ToggleButton, HitsOnlyInsideItsProportionalArea)
{
    // Each row gives a fractional hit area, the button's size, a point in pixels and whether that
    // point hits. For example, area 0, 0, 1, 0.5 on a 100 x 50 button covers rows 0 to 24, so y 24
    // hits and y 25 misses.
    const struct
    {
        juce::Rectangle<float> area;
        int width, height, x, y;
        bool hits;
    } cases[] = {
        { { 0, 0, 1, 1 }, 100, 50, 0, 0, true },
        { { 0, 0, 1, 1 }, 100, 50, 99, 49, true },
        { { 0, 0, 1, 1 }, 100, 50, 100, 0, false },
        { { 0, 0, 1, 1 }, 100, 50, 0, 50, false },
        { { 0, 0, 1, 1 }, 100, 50, -1, 0, false },
        { { 0, 0, 1, 0.5f }, 100, 50, 10, 24, true },
        { { 0, 0, 1, 0.5f }, 100, 50, 10, 25, false },
        { { 0, 0, 1, 0.5f }, 100, 50, 99, 0, true },
        { { 0, 0, 1, 0.5f }, 100, 50, 100, 0, false },
        // 0.6 in single precision lies just above 0.6, so row 30 of 50 still hits.
        { { 0, 0, 1, 0.6f }, 100, 50, 10, 30, true },
        { { 0, 0, 1, 0.6f }, 100, 50, 10, 31, false },
        { { 0.5f, 0.5f, 0.5f, 0.5f }, 100, 50, 50, 25, true },
        { { 0.5f, 0.5f, 0.5f, 0.5f }, 100, 50, 49, 25, false },
        { { 0.5f, 0.5f, 0.5f, 0.5f }, 100, 50, 50, 24, false },
    };

    for (const auto& c : cases)
    {
        MToggleButton button;
        // A fresh button starts with its whole bounds as the hit area; this is checked before each
        // row overwrites it.
        EXPECT_EQ (button.hitArea, juce::Rectangle<float> (0, 0, 1, 1));
        button.hitArea = c.area;
        // The size is set after the area, so each case relies on the fraction being scaled by the
        // size current when hitTest runs.
        button.setSize (c.width, c.height);
        EXPECT_EQ (button.hitTest (c.x, c.y), c.hits) << c.area.toString() << " at " << c.x << ", " << c.y;
    }
}

TEST (ToggleButton, IsDrawnByItsLook)
{
    // Paints red when the button is on and blue when it is off, so a single pixel shows which
    // state the drawing saw.
    struct MarkingLook : juce::LookAndFeel_V4
    {
        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool, bool) override
        {
            g.fillAll (b.getToggleState() ? juce::Colours::red : juce::Colours::blue);
        }
    } look;

    MToggleButton button;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 20, 10);
    button.setToggleState (true, juce::dontSendNotification);
    // Pixel 5, 5 lies inside the 20 x 10 bounds. Red there proves the button was painted through
    // the look set above, in its on state.
    EXPECT_EQ (button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (5, 5), juce::Colours::red);
    // The look lives on the stack, so the button is detached from it before the look is destroyed.
    button.setLookAndFeel (nullptr);
}

TEST (TreeEditorLook, NameFieldBackgroundIsDarkAndSeeThrough)
{
    TreeEditorLAF look;
    juce::TextEditor editor;
    // The image starts cleared to full transparency, so any pixel the fill missed would still read
    // as transparent.
    juce::Image image (juce::Image::ARGB, 20, 10, true);
    juce::Graphics g (image);
    look.fillTextEditorBackground (g, 20, 10, editor);

    // One inner pixel and the far corner pixel both carry the same alpha, showing the fill covers
    // the whole 20 x 10 area.
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    EXPECT_EQ (image.getPixelAt (19, 9), juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
}
