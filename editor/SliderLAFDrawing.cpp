/*
 * Draws a knob or stepped switch from its film strips and shapes its value box. getSliderLayout
 * works out the text area and font from the slider's size, and createSliderTextBox styles the box
 * with that font and keeps it in valueLabel. drawRotarySlider picks a frame through frameIndexFor,
 * lays an inline value over it and puts the detent picture on top. attachTo runs getSliderLayout
 * for those fields before anything is drawn, and registers the look for the slider's events.
 */
#include "editor/SliderLAF.h"

#include <cmath>

namespace LAFs
{
    namespace
    {
        // Only these three types get a value box with no background; every other type gets a
        // translucent black one in createSliderTextBox.
        bool hasTransparentValueBox (int type)
        {
            return type == SliderLAF::limiterThreshold || type == SliderLAF::limiterRelease || type == SliderLAF::clipperKnee;
        }

        // The width the default value box is measured against: the parent's, else
        // the monitor's; a lone slider without any display (headless) uses its own.
        float referenceWidth (const juce::Slider& slider)
        {
            if (auto* parent = slider.getParentComponent())
                return (float) parent->getWidth();

            if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (slider.getScreenBounds()))
                return (float) display->userArea.getWidth();

            return (float) slider.getWidth();
        }
    }

    bool SliderLAF::hasLiveValueLabel() const
    {
        return showValueLabel && valueLabel != nullptr;
    }

    // Stepped, the value itself is the frame: with frameCount 3, a value of 2.7 gives frame 2 and
    // 3.0 gives -1. Otherwise the position is spread over the frames and rounded: with 100 frames
    // a proportion of 0.5 gives round (49.5) = 50, and a proportion still beyond 0 to 1 after
    // rounding gives -1.
    int SliderLAF::frameIndexFor (double proportion, double value) const
    {
        const auto n = (double) frameCount;

        if (stepped)
        {
            // Not-a-number and -inf show the first frame, +inf the last; any
            // other value beyond the strip shows nothing.
            if (std::isnan (value) || value == -HUGE_VAL)
                return 0;

            if (value == HUGE_VAL)
                return (int) n - 1;

            return value > -1.0 && value < n ? (int) value : -1;
        }

        auto p = proportion;

        if (std::isnan (p) || p == -HUGE_VAL)
            p = 0.0;
        else if (p == HUGE_VAL)
            p = 1.0;

        // An inline value on a reversed strip counts frames from the other end, so a proportion of
        // 0.2 draws the frame for 0.8.
        if (inlineValue != 0 && hasLiveValueLabel() && reversedStrip)
            p = 1.0 - p;

        const auto index = std::round ((n - 1.0) * p);
        return index >= 0.0 && index < n ? (int) index : -1;
    }

    bool SliderLAF::isAtDetent (const juce::Slider& slider) const
    {
        const auto value = slider.getValue();

        // The mix knob rests at its maximum; every other type rests at zero after rounding to four
        // decimals, so 0.00003 counts as resting and 0.0001 does not.
        if (sliderType == mix)
            return value == slider.getMaximum();

        return std::round (value * 10000.0) / 10000.0 == 0.0;
    }

    void SliderLAF::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPosProportional, float, float,
                                      juce::Slider& slider)
    {
        g.setFont (lookFont);
        // A change may light the strip in sliderValueChanged only once this has been set.
        drawnOnce = true;

        // Hiding the slider lets go of every picture of its look.
        for (auto* strip : { &frames, &detentImage, &litFrames })
            strip->setOwner (&slider);

        prepareLitStrip();

        const auto frameSize = frames.getFrameBounds();

        // An empty frame size means there is no picture; returning here also keeps a zero width
        // out of the division below.
        if (frameSize.isEmpty())
            return;

        // Keeps the frame's aspect ratio at imageWidth: 90 wide over a 100 by 120 frame gives 108
        // high.
        const auto height = imageWidth * (float) frameSize.getHeight() / (float) frameSize.getWidth();
        imageBounds = centredFrame ? juce::Rectangle<float> (imageWidth, height).withCentre (imageCentre)
                                   : juce::Rectangle<float> (0.0f, 0.0f, imageWidth, height);

        const auto inlineText = ! stepped && inlineValue != 0 && hasLiveValueLabel();

        // Inline value text is drawn in yellow at 0.8 opacity with one decimal, so 3.14159 shows
        // as 3.1.
        if (inlineText)
            g.setColour (juce::Colours::yellow);

        const auto index = frameIndexFor (sliderPosProportional, slider.getValue());

        if (index >= 0)
            frames.drawFrame (g, index, imageBounds);

        // Skipped while the box is being edited, so the old value is not drawn under the typed
        // text.
        if (inlineText && ! valueLabel->isBeingEdited())
        {
            g.setOpacity (0.8f);
            g.drawText (juce::String (slider.getValue(), 1), valueTextArea, juce::Justification::centred, false);
        }

        if (detentImage.isValid() && isAtDetent (slider))
            detentImage.drawFrame (g, 0, imageBounds);
    }

    void SliderLAF::attachTo (juce::Slider& slider)
    {
        // Called for what it sets, not what it returns: valueTextArea and lookFont are worked out
        // from the slider's present size.
        getSliderLayout (slider);
        attachedSlider = &slider;
        slider.addListener (this);
        // With true, events on the slider's children, the value box among them, also reach this
        // look, so entering the box starts the fade-in too.
        slider.addMouseListener (this, true);
        slider.addKeyListener (this);

        if (stepped)
        {
            // Held through a SafePointer: the slider may outlive the look, and the callback then
            // does nothing.
            slider.onDragStart = [safe = juce::Component::SafePointer<SliderLAF> (this)] {
                if (safe != nullptr)
                    safe->onStepSwitchDragStart();
            };

            if (hasLiveValueLabel())
                valueLabel->setVisible (false);
        }
        else
        {
            // With the default componentSize this asks for a box 90 by (int) 0.9 = 0; its place on
            // screen comes from textBoxBounds in getSliderLayout, which ignores these sizes.
            slider.setTextBoxStyle (showValueLabel ? juce::Slider::TextBoxBelow : juce::Slider::NoTextBox, false,
                                    (int) componentSize.x, (int) (componentSize.y * 0.01f));

            if (hasLiveValueLabel())
            {
                if (inlineValue != 0)
                {
                    // An inline value is painted by drawRotarySlider, so the box stays hidden
                    // until a double click opens it for typing, and that double click no longer
                    // resets the value.
                    valueLabel->setVisible (false);
                    valueLabel->addListener (this);
                    slider.setDoubleClickReturnValue (false, 0.0, juce::ModifierKeys::altModifier);
                }
                else
                {
                    valueLabel->setAlpha (0.0f);
                }
            }
        }
    }

    juce::Slider::SliderLayout SliderLAF::getSliderLayout (juce::Slider& slider)
    {
        juce::Slider::SliderLayout layout;
        const auto w = (float) slider.getWidth();
        const auto h = (float) slider.getHeight();

        switch ((int) sliderType)
        {
            case limiterThreshold:
            case limiterRelease:
            case clipperKnee:
            {
                // A slider 40 high gets y = 0 and a text height t = 36, with a font 30.6 high at
                // 70% width and a box 32 high.
                const auto x = (int) ((sliderType == clipperKnee ? 0.2f : 0.04f) * w);
                const auto y = (int) (0.02f * h);
                const auto t = (int) (0.9f * h);
                lookFont.setHorizontalScale (0.7f);
                lookFont.setHeight (0.85f * (float) t);
                valueTextArea = { x, y, (int) w, t };
                layout.textBoxBounds = { x, y, (int) w, (int) (0.9f * (float) t) };
                break;
            }

            case 3: // types 3, 9 and 11 are kept for looks no control of ours uses
                valueTextArea = { (int) (0.5f * w) - (int) (0.55f * w) / 2, (int) (0.93f * h) - (int) (0.14f * h) / 2,
                                  (int) (0.55f * w), (int) (0.14f * h) };
                layout.textBoxBounds = valueTextArea;
                break;

            case 9:
                valueTextArea = { 0, (int) (0.05f * h), (int) (0.6f * w), (int) (0.9f * h) };
                layout.textBoxBounds = valueTextArea;
                break;

            case 11:
                valueTextArea = { (int) (0.4f * w), (int) (0.05f * h), (int) (0.7f * w), (int) (0.9f * h) };
                layout.textBoxBounds = valueTextArea;
                break;

            default:
            {
                // Sized from the reference width, not the slider's own: a parent 1000 wide gives a
                // box 70 by 20 with a 16-high font, and a slider 90 high puts its centre at 90 -
                // 10 = 80, so y = 70.
                const auto reference = referenceWidth (slider);
                const auto bw = (int) (0.07f * reference);
                const auto bh = (int) (0.02f * reference);
                valueTextArea = { (int) (0.5f * w) - bw / 2, (int) (h - 0.01f * reference) - bh / 2, bw, bh };
                layout.textBoxBounds = valueTextArea;
                lookFont.setHeight (0.8f * (float) bh);
                break;
            }
        }

        return layout;
    }

    juce::Label* SliderLAF::createSliderTextBox (juce::Slider& slider)
    {
        auto* label = juce::LookAndFeel_V2::createSliderTextBox (slider);
        valueLabel = label;

        label->setJustificationType (juce::Justification::centred);
        label->setFont (lookFont);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
        // 0x99 of 255 makes the box about 60% opaque.
        label->setColour (juce::Label::backgroundColourId, hasTransparentValueBox (sliderType)
                                                               ? juce::Colours::transparentBlack
                                                               : juce::Colours::black.withAlpha ((juce::uint8) 0x99));
        label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::black);
        label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        return label;
    }

    void SliderLAF::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor& editor)
    {
        // Draws no background: each paint of the editor only centres it and matches its font to
        // lookFont's height and scale.
        if (editor.getJustificationType() != juce::Justification (juce::Justification::centred))
            editor.setJustification (juce::Justification::centred);

        // Applying a font repaints the editor; applying it on every paint would
        // repaint for ever, so only a different font is applied.
        juce::Font font (lookFont.getHeight(), juce::Font::plain);
        font.setHorizontalScale (lookFont.getHorizontalScale());

        if (editor.getFont() != font)
            editor.applyFontToAllText (font);
    }
}
