#pragma once

#include "editor/MSlider.h"
#include "support/PictureSeam.h"
#include "editor/SliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One knob as the panel builds it: a look declared before its slider, the
    slider inside a panel of the design width, the look placed and attached as
    the panel's placement routine does, drawn headlessly into an image. */
namespace knobrig
{
    using Type = LAFs::SliderLAF::SliderTypes;

    struct Knob
    {
        juce::Component panel;
        LAFs::SliderLAF look;
        MSlider slider;

        Knob (Type type, bool stepped = false, bool inlineValue = false, int width = 70, int height = 90,
              int panelWidth = 962)
            : look (type, stepped, inlineValue)
        {
            panel.setBounds (0, 0, panelWidth, 411);
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider.setRange (0.0, 10.0);
            slider.setLookAndFeel (&look);
            panel.addAndMakeVisible (slider);
            slider.setBounds (0, 0, width, height);
            place();
        }

        ~Knob() { slider.setLookAndFeel (nullptr); }

        // What the panel's placement gives a knob without explicit picture values.
        void place()
        {
            look.componentSize = { (float) slider.getWidth(), (float) slider.getHeight() };
            look.imageWidth = (float) slider.getWidth();
            look.imageCentre = { 0.5f * (float) slider.getWidth(), 0.5f * (float) slider.getHeight() };
            look.attachTo (slider);
        }

        juce::Image draw (float scale = 1.0f)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) slider.getWidth() * scale),
                               juce::roundToInt ((float) slider.getHeight() * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            slider.paintEntireComponent (g, true);
            return image;
        }

        /** The synthetic picture and frame drawn at a point of the knob; false when none. */
        bool drawnAt (juce::Point<int> at, int& number, int& frame)
        {
            return PictureSeam::identify (draw().getPixelAt (at.x, at.y), number, frame);
        }

        juce::Label* valueBox() { return look.valueLabel.getComponent(); }
    };

    inline juce::MouseEvent eventOn (juce::Component& component, juce::Point<float> position = {}, int clicks = 1,
                                     juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                                 now, position, now, clicks, false);
    }

    /** Sets the framework's current modifier keys for the life of the scope. */
    struct HeldKeys
    {
        explicit HeldKeys (int flags) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags); }
        ~HeldKeys() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
    };
}
