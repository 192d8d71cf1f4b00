/*
 * Links two sliders so that dragging one with the chosen modifier moves the other the opposite
 * way. A qualifying press records the pressed component's name and both values. A 50 ms timer then
 * compares the driver with its last reading and shifts the follower by the difference, and release
 * stops it. In decibel mode, comparisons use log-scaled gains.
 */
#include "editor/CrossMovement.h"

#include <cmath>

CrossMovement::CrossMovement (juce::Slider& first, juce::Slider& second, juce::ModifierKeys::Flags modifierKey,
                              bool linkBothWays, bool decibels)
    : firstSlider (first),
      secondSlider (second),
      bothWays (linkBothWays),
      dbMode (decibels),
      modifier (modifierKey),
      watchedFirst (&first),
      watchedSecond (&second)
{
    first.addListener (this);
    second.addListener (this);
    // Mouse listening includes the sliders' child components, so presses on them reach mouseDown
    // too.
    first.addMouseListener (this, true);
    second.addMouseListener (this, true);
    addMouseListener (this, true);
}

CrossMovement::~CrossMovement()
{
    for (auto* slider : { watchedFirst.getComponent(), watchedSecond.getComponent() })
    {
        if (slider != nullptr)
        {
            slider->removeListener (this);
            slider->removeMouseListener (this);
        }
    }
}

double CrossMovement::toCompared (double value) const
{
    if (! dbMode)
        return value;

    // Gains at or below zero, and anything under -100 dB, read as -100; 0.5 reads about -6.02.
    return value > 0.0 ? juce::jmax (20.0 * std::log10 (value), -100.0) : -100.0;
}

double CrossMovement::fromCompared (double value) const
{
    if (! dbMode)
        return value;

    // The floor maps back to silence, so the -100 dB reading of a zero gain returns 0.
    return value > -100.0 ? std::pow (10.0, 0.05 * value) : 0.0;
}

void CrossMovement::mouseDown (const juce::MouseEvent& e)
{
    // Reads the modifiers held now; shift and command must match exactly, so shift with command
    // does not count as shift alone.
    const auto mods = juce::ModifierKeys::currentModifiers;
    const auto shift = mods.isShiftDown();
    const auto command = mods.isCommandDown();
    bool qualifies = false;

    if (modifier == juce::ModifierKeys::shiftModifier)
        qualifies = shift && ! command;
    else if (modifier == juce::ModifierKeys::commandModifier)
        qualifies = command && ! shift;
    else if ((int) modifier == 14)
        qualifies = shift && command;

    if (! qualifies)
        return;

    draggedName = e.eventComponent != nullptr ? e.eventComponent->getName() : juce::String();
    active = true;
    startTimer (linkTimer, 50);
    lastFirst = toCompared (firstSlider.getValue());
    lastSecond = toCompared (secondSlider.getValue());
}

void CrossMovement::mouseUp (const juce::MouseEvent&)
{
    stopTimer (linkTimer);
    draggedName = "empty";
    active = false;
}

void CrossMovement::timerCallback (int timerID)
{
    if (timerID != linkTimer)
        return;

    // The reverse direction is tried only when bothWays is set and the first slider moved nothing
    // this tick.
    if (! checkCrossMovement (firstSlider, secondSlider) && bothWays)
        checkCrossMovement (secondSlider, firstSlider);
}

bool CrossMovement::checkCrossMovement (juce::Slider& driver, juce::Slider& follower)
{
    if (! active || ! draggedName.equalsIgnoreCase (driver.getName()))
        return false;

    const auto current = toCompared (driver.getValue());

    if (current == lastFirst)
        return false;

    // Worked: last 0 dB and -3 dB, driver now +6 dB, follower set to 0 - 6 - 3 = -9 dB.
    follower.setValue (fromCompared (lastFirst - current + lastSecond), juce::sendNotificationAsync);

    // Read back after the range has clamped it, so a follower at its end does
    // not store up movement it could not make.
    lastFirst = toCompared (driver.getValue());
    lastSecond = toCompared (follower.getValue());
    return true;
}
