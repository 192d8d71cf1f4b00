#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** The plug-in's own state outside the parameters: the extra entries of the
    state (preset name, modified mark, version, window size, theme, layout and
    meter mode), the two A/B slots, and the notices that tell the host when
    these change. Each entry is read and written here by name, stored exactly
    as the string-keyed entries always were, so projects and presets keep
    their bytes.

    The modified mark lives here whole: the processor's timer 0 (the watch)
    turns a parameter change into the mark, and clearing the mark stops the
    watch until the grace period after a load has passed.

    Listeners hear of a change on the message thread, once for everything that
    changed in one pass of the message loop, whichever thread changed it. With
    no listener the message thread never reads the state, and the state going
    away on another thread waits for a delivery in progress: a host may restore
    or destroy the plug-in on a thread of its own while the plug-in's message
    thread runs.

    Message thread, except where a member says otherwise. */
class ExtraState : private juce::ValueTree::Listener
{
public:
    /** What a listener hears of: a set of these, or-ed together. */
    enum Change
    {
        presetNameChange = 1 << 0,
        modifiedMarkChange = 1 << 1,
        themeChange = 1 << 2,
        layoutChange = 1 << 3,
        meterModeChange = 1 << 4,
        compareSlotChange = 1 << 5
    };

    struct Listener
    {
        virtual ~Listener() = default;

        /** changes: the Change values that differ since the last call. */
        virtual void extraStateChanged (int changes) = 0;
    };

    void addListener (Listener*);
    void removeListener (Listener*);

    /** processor: whose state is told to the host and copied into the A/B
        slots; timers: the processor's, whose timer 0 is the watch. */
    ExtraState (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& tree, juce::UndoManager& undo,
                juce::MultiTimer& timers);
    ~ExtraState() override;

    //==============================================================================
    /** The current preset: its path relative to the preset folder, less the
        extension's length. */
    juce::String presetName() const;
    void setPresetName (const juce::String& nameEntry);

    /** The same, for a preset moved or renamed on disk: nothing else of the
        state changes, so the host is told that the state did. */
    void setMovedPresetName (const juce::String& nameEntry);

    /** The version text of the program that last opened an editor on the state. */
    juce::String version() const;
    void setVersion (const juce::var& version);

    /** The version the editor found before it wrote its own. */
    juce::String previousVersion;

    juce::var windowWidth() const;
    void setWindowWidth (int width);
    void setWindowSize (int width, int height);

    /** The theme switch, stored 1 off and 2 on. */
    juce::var themeSwitch() const;
    void setThemeSwitch (bool on);

    /** The theme for all presets: 1 dark, 2 bright, 3 follow the switch. */
    juce::var themeOption() const;
    void setThemeOption (int option);

    /** The compact-layout switch, stored 1 off and 2 on. */
    juce::var layoutSwitch() const;
    void setLayoutSwitch (bool compact);

    /** The input/output meter mode, stored + 1. */
    juce::var meterMode() const;
    void setMeterMode (double storedMode);

    //==============================================================================
    /** The grace period after a load or a save, during which no change marks
        the preset; then the watch starts. */
    static constexpr int gracePeriodMilliseconds = 2000;

    /** An editor's browser came up on this state: the mark shown is the one
        the state holds, and the watch (re)starts after a grace period. */
    void startShowingModifiedMark();

    /** The browser went away: a grace period still running starts no watch. */
    void stopShowingModifiedMark();

    /** Clears the mark in the state and on screen, stops the watch and starts
        the grace period. */
    void clearModifiedMark();

    /** Ends the grace period: from the watch's next tick on, a parameter
        change marks the preset. */
    void startModifiedWatch();

    /** The watch's tick (timer 0): a change since the last tick marks the preset. */
    void modifiedWatchTick();

    /** A parameter changed; counts only while the watch runs. Any thread. */
    void noteParameterEdit() noexcept;

    /** Something outside the parameters changed that the current preset does
        not hold: the watch's next tick marks the preset. */
    void noteEditOutsideParameters() noexcept { redDotPending.store (true); }

    /** Kept by the processor's own timer calls, so that any thread can ask. */
    void setWatchRunning (bool running) noexcept { watchRunning.store (running); }

    /** The mark the browser shows. Any thread. */
    std::atomic<bool> redDot { false };

    /** A parameter changed while the watch ran; the next tick turns it into the mark. */
    std::atomic<bool> redDotPending { false };

    //==============================================================================
    /** An option outside the parameters changed: the host is told by a click
        of the hidden "InfoDump" switch, which hosts record like any edit. */
    void noteChangeForHost();

    /** The same for an option that every preset file took too, so the click
        marks no preset as modified. */
    void noteChangeForHostInEveryPreset();

    /** True while the click of such a notice reaches the processor. Any thread. */
    bool isNoticeWithoutEdit() const noexcept { return noticeWithoutEdit.load(); }

    //==============================================================================
    /** The A/B slots: the state the processor started with in both, and the
        slot shown (0 A, 1 B). They outlive every editor. */
    juce::MemoryBlock abStateA, abStateB;
    int abActiveSlot = 0;

    /** Both slots take the live state, A shown. */
    void fillCompareSlots();

    /** Shows slot (0 A, 1 B): the live state goes into the other slot and the
        shown one is restored. */
    void showCompareSlot (int slot);

    /** The live state goes into the slot not shown (B while A is shown). */
    void copyIntoHiddenSlot (bool bShown);

private:
    friend class ExtraStateSeam;

    // The string-keyed entries behind the processor's own extra-entry
    // functions; everyone else reads and writes through the typed members.
    friend class PluginProcessor;

    /** An entry by its identifier: every child tagged treeName (any case) whose
        "id" is id (any case) is set, or a new child is appended. */
    void setEntry (const juce::var& value, const juce::String& id, const juce::String& treeName);

    /** The first such entry's value, or the text "Invalid Tree!!" when there
        is none (or no child tagged exactly treeName at all). */
    juce::var entry (const juce::String& id, const juce::String& treeName) const;

    /** Appends a new entry, whatever is there already. */
    void appendEntry (const juce::String& id, const juce::var& value, const juce::String& treeName);

    /** True when the state says the preset was modified: the entry's leading
        integer is not 0 (text without one reads as 0). */
    bool storedModifiedMark() const;

    juce::var entry (const juce::String& id) const;
    void setEntry (const juce::var& value, const juce::String& id);

    void clickInfoDump (bool marksPreset);

    /** What listeners were last told, to find what changed since. */
    struct Seen
    {
        juce::String presetName;
        bool modified = false;
        juce::var theme, themeOption, layout, meterMode;
        int compareSlot = 0;
    };

    Seen seenNow() const;
    void tellListenersSoon();
    void tellListeners();

    void valueTreePropertyChanged (juce::ValueTree& child, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { tellListenersSoon(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { tellListenersSoon(); }
    void valueTreeRedirected (juce::ValueTree&) override { tellListenersSoon(); }

    struct GraceTimer : juce::Timer
    {
        explicit GraceTimer (ExtraState& o) : owner (o) {}
        void timerCallback() override { owner.startModifiedWatch(); }
        ExtraState& owner;
    };

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager& undoManager;
    juce::MultiTimer& timers;
    std::atomic<bool> watchRunning { false };
    std::atomic<bool> noticeWithoutEdit { false };
    GraceTimer grace { *this };
    juce::ListenerList<Listener> listeners;
    Seen seen;

    // What the message thread's delivery shares with this state; it outlives
    // the state for deliveries still queued.
    struct Delivery;
    std::shared_ptr<Delivery> delivery;

    JUCE_DECLARE_NON_COPYABLE (ExtraState)
};
