/*
 * Keeps the plug-in's extra entries as children of the parameter tree's state (each child tagged
 * with a tree name and holding "id" and "value" properties), and runs the modified mark and the
 * A/B slots. A change to that tree on any thread reaches tellListenersSoon, which keeps at most
 * one message queued. On the message thread, tellListeners compares a fresh snapshot with the one
 * last told and calls listeners with a bit set of what differs. The modified mark moves through
 * the grace timer, the processor's timer 0 and redDotPending: an edit while the watch runs sets
 * the flag, and the next tick writes the mark. A shared Delivery lets a queued message outlive the
 * object.
 */
#include "processor/ExtraState.h"

#include "presets/PresetFormat.h"
#include "processor/Globals.h"

#include <mutex>

namespace
{
    const juce::Identifier idProperty ("id");
    const juce::Identifier valueProperty ("value");
}

// Shared by the object and every queued message. The lock makes a delivery and the destructor's
// clearing of owner take turns; it is recursive, so a destructor run inside a delivery on the same
// thread does not deadlock.
struct ExtraState::Delivery
{
    std::recursive_mutex lock;
    ExtraState* owner = nullptr; // null once the state is going away
    // True from posting until the message runs. It is cleared before listeners are told, so a
    // change a listener makes posts a new message.
    std::atomic<bool> queued { false };
};

ExtraState::ExtraState (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& t, juce::UndoManager& undo,
                        juce::MultiTimer& timersToUse)
    : processor (p),
      tree (t),
      undoManager (undo),
      timers (timersToUse),
      delivery (std::make_shared<Delivery>())
{
    delivery->owner = this;
    tree.state.addListener (this);
    // seen starts as the state is now, so the first delivery reports only later changes.
    seen = seenNow();
}

ExtraState::~ExtraState()
{
    {
        // Taking the lock waits for a delivery in progress on another thread; once owner is null,
        // messages still queued do nothing.
        const std::lock_guard<std::recursive_mutex> held (delivery->lock);
        delivery->owner = nullptr;
    }

    tree.state.removeListener (this);
}

//==============================================================================
void ExtraState::addListener (Listener* listener)
{
    // Nobody listened: what was seen is what is there now.
    if (listeners.isEmpty())
        seen = seenNow();

    listeners.add (listener);
}

void ExtraState::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

ExtraState::Seen ExtraState::seenNow() const
{
    // modified is the mark shown (redDot), not the stored entry.
    return { presetName(), redDot.load(), themeSwitch(), themeOption(), layoutSwitch(), meterMode(), abActiveSlot };
}

// The state may change on any thread (a host restores where it likes) and
// several times in one go (a load, then its name and mark): listeners hear of
// it all once, afterwards, on the message thread.
void ExtraState::tellListenersSoon()
{
    // exchange gives the earlier flag: further changes before the message runs post nothing, so a
    // load that sets several entries brings one delivery.
    if (delivery->queued.exchange (true))
        return;

    // The message holds the shared Delivery rather than the object, so it can run after the object
    // is gone and then finds owner null.
    const auto posted = juce::MessageManager::callAsync ([shared = delivery] {
        const std::lock_guard<std::recursive_mutex> held (shared->lock);
        shared->queued.store (false);

        if (shared->owner != nullptr)
            shared->owner->tellListeners();
    });

    // With nothing posted, queued is reset so that a later change tries again.
    if (! posted)
        delivery->queued.store (false);
}

void ExtraState::tellListeners()
{
    // Without listeners the state may be changing on the host's thread
    // meanwhile: it is read only for a listener, which comes with an editor.
    if (listeners.isEmpty())
        return;

    const auto now = seenNow();
    int changes = 0;

    // var entries are compared by their text, so 2 and "2" count as equal.
    const auto differs = [] (const juce::var& a, const juce::var& b) { return a.toString() != b.toString(); };

    if (now.presetName != seen.presetName)
        changes |= presetNameChange;
    if (now.modified != seen.modified)
        changes |= modifiedMarkChange;
    if (differs (now.theme, seen.theme) || differs (now.themeOption, seen.themeOption))
        changes |= themeChange;
    if (differs (now.layout, seen.layout))
        changes |= layoutChange;
    if (differs (now.meterMode, seen.meterMode))
        changes |= meterModeChange;
    if (now.compareSlot != seen.compareSlot)
        changes |= compareSlotChange;

    // seen moves on even when nothing differs, so each change is reported once.
    seen = now;

    if (changes != 0)
        listeners.call ([changes] (Listener& l) { l.extraStateChanged (changes); });
}

void ExtraState::valueTreePropertyChanged (juce::ValueTree& child, const juce::Identifier&)
{
    // The parameters' own children change with every edit: only entries count.
    if (child.getType().toString().equalsIgnoreCase (Globals::pEXTRATree))
        tellListenersSoon();
}

//==============================================================================
void ExtraState::setEntry (const juce::var& value, const juce::String& id, const juce::String& treeName)
{
    bool matched = false;

    // Every matching child is set, not only the first, so duplicated entries stay equal; each set
    // goes through the undo manager.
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
    // An unchanged name returns here, so the host is told of a state change only when the entry
    // differs.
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

void ExtraState::startShowingModifiedMark()
{
    // The mark shown is taken from the stored entry before listeners are told.
    redDot.store (storedModifiedMark());
    tellListenersSoon();
    // When the grace period ends, GraceTimer calls startModifiedWatch.
    grace.startTimer (gracePeriodMilliseconds);
}

void ExtraState::stopShowingModifiedMark()
{
    grace.stopTimer();
}

void ExtraState::clearModifiedMark()
{
    setEntry (juce::var (0), Globals::pRedDotState);
    redDot.store (false);
    // watchRunning goes false first, so noteParameterEdit stops setting the pending flag;
    // redDotPending is cleared afterwards, so an edit noted before the clear does not mark the
    // preset at a later tick.
    watchRunning.store (false);
    // The qualified name calls MultiTimer's own stopTimer on the processor's timers, whatever that
    // processor declares of its own under the name.
    timers.juce::MultiTimer::stopTimer (0);
    grace.startTimer (gracePeriodMilliseconds);
    redDotPending.store (false);
    tellListenersSoon();
}

void ExtraState::startModifiedWatch()
{
    grace.stopTimer();
    // Timer 0 ticks once a second, so an edit shows as the mark within about a second.
    timers.juce::MultiTimer::startTimer (0, 1000);
    watchRunning.store (true);
}

void ExtraState::modifiedWatchTick()
{
    // exchange clears the flag as it reads it, so an edit noted after this read waits for the next
    // tick instead of being lost.
    if (redDotPending.exchange (false))
    {
        setEntry (juce::var (1), Globals::pRedDotState);
        redDot.store (true);
        tellListenersSoon();
    }
}

void ExtraState::noteParameterEdit() noexcept
{
    if (watchRunning.load())
        redDotPending.store (true);
}

//==============================================================================
void ExtraState::noteChangeForHost()
{
    clickInfoDump (true);
}

void ExtraState::noteChangeForHostInEveryPreset()
{
    clickInfoDump (false);
}

// Hosts that ignore the framework's notice of a state change still record a
// parameter edit: the hidden switch flips as its button's click would flip it.
void ExtraState::clickInfoDump (bool marksPreset)
{
    auto* infoDump = tree.getParameter (pInfoDump);

    if (infoDump == nullptr)
        return;

    // The flag holds only around the gesture, while setValueNotifyingHost passes the click on, so
    // that the click's receiver can tell a notice from a user's edit.
    noticeWithoutEdit.store (! marksPreset);
    infoDump->beginChangeGesture();
    // Flips the switch (below 0.5 goes to 1, otherwise to 0), so every notice is a change the host
    // records.
    infoDump->setValueNotifyingHost (infoDump->getValue() < 0.5f ? 1.0f : 0.0f);
    infoDump->endChangeGesture();
    noticeWithoutEdit.store (false);
}

//==============================================================================
void ExtraState::fillCompareSlots()
{
    processor.getStateInformation (abStateA);
    // Both slots start with the same bytes, A shown.
    abStateB = abStateA;
    abActiveSlot = 0;
}

void ExtraState::showCompareSlot (int slot)
{
    // Any nonzero slot counts as B. The live state is saved into the other slot before the shown
    // one is restored, so edits made on the slot shown until now are kept.
    abActiveSlot = slot != 0 ? 1 : 0;
    auto& keep = slot != 0 ? abStateA : abStateB;
    const auto& show = slot != 0 ? abStateB : abStateA;
    processor.getStateInformation (keep);
    processor.setStateInformation (show.getData(), (int) show.getSize());
}

void ExtraState::copyIntoHiddenSlot (bool bShown)
{
    // bShown true writes into A, false into B.
    processor.getStateInformation (bShown ? abStateA : abStateB);
}
