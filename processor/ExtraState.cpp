#include "processor/ExtraState.h"

#include "presets/PresetFormat.h"

namespace
{
    const juce::Identifier idProperty ("id");
    const juce::Identifier valueProperty ("value");
}

ExtraState::ExtraState (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& t, juce::UndoManager& undo,
                        juce::MultiTimer& timersToUse)
    : processor (p),
      tree (t),
      undoManager (undo),
      timers (timersToUse)
{
}

//==============================================================================
void ExtraState::setEntry (const juce::var& value, const juce::String& id, const juce::String& treeName)
{
    bool matched = false;

    for (auto child : tree.state)
    {
        if (child.getType().toString().equalsIgnoreCase (treeName) && child.getProperty (idProperty).toString().equalsIgnoreCase (id))
        {
            child.setProperty (valueProperty, value, &undoManager);
            matched = true;
        }
    }

    if (! matched)
        appendEntry (id, value, treeName);
}

void ExtraState::appendEntry (const juce::String& id, const juce::var& value, const juce::String& treeName)
{
    juce::ValueTree child (treeName);
    child.setProperty (idProperty, id, &undoManager);
    child.setProperty (valueProperty, value, &undoManager);
    tree.state.appendChild (child, &undoManager);
}

juce::var ExtraState::entry (const juce::String& id, const juce::String& treeName) const
{
    if (! tree.state.getChildWithName (treeName).isValid())
        return "Invalid Tree!!";

    for (const auto& child : tree.state)
        if (child.getType().toString().equalsIgnoreCase (treeName) && child.getProperty (idProperty).toString().equalsIgnoreCase (id))
            return child.getProperty (valueProperty);

    return "Invalid Tree!!";
}

juce::var ExtraState::entry (const juce::String& id) const
{
    return entry (id, Globals::pEXTRATree);
}

void ExtraState::setEntry (const juce::var& value, const juce::String& id)
{
    setEntry (value, id, Globals::pEXTRATree);
}

//==============================================================================
juce::String ExtraState::presetName() const
{
    return entry (Globals::pPresetName).toString();
}

void ExtraState::setPresetName (const juce::String& nameEntry)
{
    setEntry (nameEntry, Globals::pPresetName);
}

void ExtraState::setMovedPresetName (const juce::String& nameEntry)
{
    if (presetName() == nameEntry)
        return;

    setPresetName (nameEntry);
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

juce::String ExtraState::version() const
{
    return entry (Globals::pVersion).toString();
}

void ExtraState::setVersion (const juce::var& version)
{
    setEntry (version, Globals::pVersion);
}

juce::var ExtraState::windowWidth() const
{
    return entry (Globals::pWindowWidth);
}

juce::var ExtraState::windowHeight() const
{
    return entry (Globals::pWindowHeight);
}

void ExtraState::setWindowWidth (int width)
{
    setEntry (width, Globals::pWindowWidth);
}

void ExtraState::setWindowSize (int width, int height)
{
    setEntry (width, Globals::pWindowWidth);
    setEntry (height, Globals::pWindowHeight);
}

juce::var ExtraState::themeSwitch() const
{
    return entry (Globals::pThemeBtn);
}

void ExtraState::setThemeSwitch (bool on)
{
    setEntry (on ? 2 : 1, Globals::pThemeBtn);
}

juce::var ExtraState::themeOption() const
{
    return entry (Globals::pThemeOpt);
}

void ExtraState::setThemeOption (int option)
{
    setEntry (option, Globals::pThemeOpt);
}

juce::var ExtraState::layoutSwitch() const
{
    return entry (Globals::pEasyBtn);
}

void ExtraState::setLayoutSwitch (bool compact)
{
    setEntry (compact ? 2 : 1, Globals::pEasyBtn);
}

juce::var ExtraState::meterMode() const
{
    return entry (Globals::pIOMeterMode);
}

void ExtraState::setMeterMode (double storedMode)
{
    setEntry (juce::var (storedMode), Globals::pIOMeterMode);
}

//==============================================================================
bool ExtraState::storedModifiedMark() const
{
    return entry (Globals::pRedDotState).toString().getIntValue() != 0;
}

void ExtraState::clearModifiedMark()
{
    setEntry (juce::var (0), Globals::pRedDotState);
    redDot.store (false);
    watchRunning.store (false);
    timers.juce::MultiTimer::stopTimer (0);
    redDotPending.store (false);
}

void ExtraState::startModifiedWatch()
{
    timers.juce::MultiTimer::startTimer (0, 1000);
    watchRunning.store (true);
}

void ExtraState::modifiedWatchTick()
{
    if (redDotPending.exchange (false))
    {
        setEntry (juce::var (1), Globals::pRedDotState);
        redDot.store (true);
    }
}

void ExtraState::noteParameterEdit() noexcept
{
    if (watchRunning.load())
        redDotPending.store (true);
}

//==============================================================================
void ExtraState::noteChangeForHostInEveryPreset() noexcept
{
    stateChangeIsInPresets = true;
    stateChangedFlag = true;
}

bool ExtraState::takeChangeForHost() noexcept
{
    return std::exchange (stateChangedFlag, false);
}

//==============================================================================
void ExtraState::fillCompareSlots()
{
    processor.getStateInformation (abStateA);
    abStateB = abStateA;
    abActiveSlot = 0;
}

void ExtraState::showCompareSlot (int slot)
{
    abActiveSlot = slot != 0 ? 1 : 0;
    auto& keep = slot != 0 ? abStateA : abStateB;
    const auto& show = slot != 0 ? abStateB : abStateA;
    processor.getStateInformation (keep);
    processor.setStateInformation (show.getData(), (int) show.getSize());
}

void ExtraState::copyIntoHiddenSlot (bool bShown)
{
    processor.getStateInformation (bShown ? abStateA : abStateB);
}
