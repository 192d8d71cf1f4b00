/*
 * Handles the slider's input for the look. Hovering fades a non-inline value box in and out on
 * timers, clicks step a switch, and a double click opens an inline value for typing. Each value
 * change readies the frames around the new one and, in step mode, lights the strip until
 * litStripTimer ends the flash.
 */
#include "editor/SliderLAF.h"

#include <cmath>

namespace LAFs
{
    namespace
    {
        // A switch position from a slider value, for any value the host may send.
        int wholeSteps (double value)
        {
            // Clamping before the cast keeps the result within int: 2.9 gives 2, 1e9 gives
            // 1000000, and not-a-number gives 0.
            return std::isnan (value) ? 0 : (int) juce::jlimit (-1.0e6, 1.0e6, value);
        }
    }

    bool SliderLAF::fadesItsValueLabel() const
    {
        return inlineValue == 0;
    }

    void SliderLAF::startFadeIn()
    {
        // Stops a fade-out so the two timers do not pull the alpha both ways.
        stopTimer (fadeOutTimer);
        startTimer (fadeInTimer, 25);
    }

    void SliderLAF::mouseEnter (const juce::MouseEvent&)
    {
        if (fadesItsValueLabel())
            startFadeIn();
    }

    void SliderLAF::mouseMove (const juce::MouseEvent&)
    {
        // Restarts only when no fade-in runs, so steady moves do not keep resetting it; a move
        // during a fade-out brings the box back.
        if (fadesItsValueLabel() && ! isTimerRunning (fadeInTimer))
            startFadeIn();
    }

    void SliderLAF::mouseExit (const juce::MouseEvent&)
    {
        if (fadesItsValueLabel())
            startTimer (hideTimer, 1000);
    }

    void SliderLAF::mouseDown (const juce::MouseEvent&)
    {
        auto* slider = attachedSlider.getComponent();

        if (slider == nullptr || sliderType == stepTwin)
            return;

        // The buttons come from the framework's current state, not the event.
        const auto mods = juce::ModifierKeys::currentModifiers;
        const auto left = mods.isLeftButtonDown();
        const auto right = mods.isRightButtonDown();

        // Velocity drag, with ctrl for a left press or the right button as the key that swaps drag
        // modes.
        if (left)
            slider->setVelocityModeParameters (0.01, 0, 0.1, true, juce::ModifierKeys::ctrlModifier);
        else if (right)
            slider->setVelocityModeParameters (0.01, 0, 0.1, true, juce::ModifierKeys::rightButtonModifier);

        if (! stepped || ! (left || right))
            return;

        const auto current = wholeSteps (slider->getValue());
        int next = 0;

        // Left steps up and wraps: with numSteps 3 it goes 0, 1, 2, 0. Right steps down 2, 1, 0,
        // then -1 becomes 2; a value above numSteps goes to 0.
        if (left)
            next = current + 1 < numSteps ? current + 1 : 0;
        else
            next = current <= numSteps ? current - 1 : 0;

        if (next < 0)
            next = numSteps - 1;

        slider->setValue (next, juce::sendNotification);
    }

    void SliderLAF::onStepSwitchDragStart()
    {
        // The switch changes by clicks only: its own drag would slide through
        // positions. The first press already starts a drag, so it ends here.
        if (auto* slider = attachedSlider.getComponent(); slider != nullptr && sliderType != stepTwin)
            slider->setEnabled (false);
    }

    void SliderLAF::mouseDoubleClick (const juce::MouseEvent&)
    {
        if (inlineValue != 0 && hasLiveValueLabel())
        {
            valueLabel->setVisible (true);
            valueLabel->showEditor();
        }
    }

    void SliderLAF::editorHidden (juce::Label*, juce::TextEditor&)
    {
        if (inlineValue != 0 && hasLiveValueLabel())
            valueLabel->setVisible (false);
    }

    void SliderLAF::timerCallback (int timerID)
    {
        // The lit strip is a single flash, so its timer stops before the strip goes back.
        if (timerID == litStripTimer)
        {
            stopTimer (litStripTimer);
            endLitStrip();
            return;
        }

        auto* slider = attachedSlider.getComponent();

        if (slider == nullptr || sliderType == stepTwin || ! hasLiveValueLabel())
            return;

        auto& label = *valueLabel;
        const auto alpha = label.getAlpha();

        // A box that cannot be seen cannot be clicked into.
        label.setEditable (alpha >= 0.01f, false, false);

        switch (timerID)
        {
            case fadeInTimer:
                // Rises 0.2 every 25 ms, so a hidden box is fully shown after five ticks.
                label.setAlpha (juce::jmin (1.0f, alpha + 0.2f));

                if (label.getAlpha() >= 1.0f)
                    stopTimer (fadeInTimer);

                break;

            case fadeOutTimer:
                // Falls 0.1 every 50 ms; at zero any open edit is closed and its text thrown away.
                label.setAlpha (juce::jmax (0.0f, alpha - 0.1f));

                if (label.getAlpha() <= 0.0f)
                {
                    stopTimer (fadeOutTimer);
                    label.hideEditor (true);
                }

                break;

            case hideTimer:
                if (slider->isMouseOverOrDragging() || label.isMouseOver() || label.isBeingEdited())
                    break;

                stopTimer (hideTimer);
                startTimer (fadeOutTimer, 50);
                break;

            default:
                break;
        }
    }

    bool SliderLAF::keyPressed (const juce::KeyPress&, juce::Component*)
    {
        // The result is not used; returning false leaves the key to the slider and other
        // listeners.
        juce::ModifierKeys::getCurrentModifiersRealtime();
        return false;
    }

    void SliderLAF::sliderValueChanged (juce::Slider* slider)
    {
        // The new frame and those beside it are made on a worker: a knob turned
        // or automated then finds the frames it shows next already made, and its
        // paints only copy pixels.
        if (slider != nullptr && ! stepped)
        {
            const auto value = slider->getValue();
            const auto index = frameIndexFor (slider->valueToProportionOfLength (value), value);

            if (index >= 0)
                for (auto next : { index, index - 1, index + 1, index - 2, index + 2 })
                    frames.prepare (next, {});
        }

        // Lights only after the first paint, with step mode on, and only for attack, release and
        // link. Each change restarts the 150 ms timer, so a run of changes stays lit until 150 ms
        // after the last.
        if (! drawnOnce || stepModeFlag == 0 || (sliderType != attack && sliderType != release && sliderType != link))
            return;

        litStrip = 1;
        setupLAF (sliderType);
        startTimer (litStripTimer, litStripMilliseconds);
    }

    void SliderLAF::endLitStrip()
    {
        litStrip = 0;
        // Repaints here because the strip goes back without a value change, so nothing else would
        // redraw the knob.
        setupLAF (sliderType);

        if (auto* slider = attachedSlider.getComponent())
            slider->repaint();
    }
}
