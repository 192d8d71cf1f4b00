/*
 * Tests ExtraState, the processor's typed access to its EXTRA entries and the behaviour built on
 * them. Typed setters must store exactly what the string-keyed writes store, and a preset moved on
 * disk notifies the host only on a real name change. The A/B compare slots hold the state not
 * shown, and listeners hear one combined change mask per change on the message thread. Destruction
 * from another thread waits for a delivery in progress, and host notices for non-parameter options
 * mark the preset only when presets lack the option.
 */
#include "support/StateTestSupport.h"
#include "presets/PresetFormat.h"
#include "processor/CurrentPreset.h"
#include "support/InfoDumpClicks.h"
#include "support/MessagePump.h"
#include "processor/ExtraStateSeam.h"
#include "processor/PluginProcessorSeam.h"

#include <fstream>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using namespace statetest;

namespace
{
    // Counts host notifications that report non-parameter state changes; parameter notices are
    // ignored.
    struct HostNotices : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.nonParameterStateChanged)
                ++count;
        }

        int count = 0;
    };

    // Records each change mask delivered and whether every delivery ran on the message thread.
    struct Heard : ExtraState::Listener
    {
        void extraStateChanged (int changes) override
        {
            calls.push_back (changes);
            // Turns false, and stays false, once any call arrives off the message thread.
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        std::vector<int> calls;
        bool onMessageThread = true;
    };

    // Delivers every message posted so far, and nothing more.
    void deliverPostedMessages()
    {
        // Messages run in posting order, so this marker runs last. It is held by a shared pointer
        // so the queued call can still write it if the wait gives up and this frame is gone.
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        ASSERT_TRUE (testpump::until ([&] { return *reached; }));
    }
}

// Projects and presets hold what the string-keyed writes always stored: the
// typed writes store the same values of the same kinds, byte for byte.
TEST (ExtraState, TypedWritesStoreWhatTheEntriesAlwaysHeld)
{
    freshPresetsFolder();

    const struct
    {
        const char* what;
        std::function<void (ExtraState&)> typed;
        // Each case pairs a typed setter with the string-keyed writes it must equal. A true theme
        // switch is stored as 2, a false layout switch as 1, and the meter mode as a double.
        std::function<void (PluginProcessor&)> byName;
    } cases[] = {
        { "preset name", [] (ExtraState& s) { s.setPresetName ("Drums/Tight"); },
          [] (PluginProcessor& p) { PluginProcessorSeam::setEXTRAState (p, "Drums/Tight", Globals::pPresetName, Globals::pEXTRATree); } },
        { "version", [] (ExtraState& s) { s.setVersion ("1.1.5"); },
          [] (PluginProcessor& p) { PluginProcessorSeam::setEXTRAState (p, "1.1.5", Globals::pVersion, Globals::pEXTRATree); } },
        { "window size", [] (ExtraState& s) { s.setWindowSize (962, 411); },
          [] (PluginProcessor& p) {
              // Width and height are two separate integer entries.
              PluginProcessorSeam::setEXTRAState (p, 962, Globals::pWindowWidth, Globals::pEXTRATree);
              PluginProcessorSeam::setEXTRAState (p, 411, Globals::pWindowHeight, Globals::pEXTRATree);
          } },
        { "theme switch", [] (ExtraState& s) { s.setThemeSwitch (true); },
          [] (PluginProcessor& p) { PluginProcessorSeam::setEXTRAState (p, 2, Globals::pThemeBtn, Globals::pEXTRATree); } },
        { "theme option", [] (ExtraState& s) { s.setThemeOption (1); },
          [] (PluginProcessor& p) { PluginProcessorSeam::setEXTRAState (p, 1, Globals::pThemeOpt, Globals::pEXTRATree); } },
        { "layout switch", [] (ExtraState& s) { s.setLayoutSwitch (false); },
          [] (PluginProcessor& p) { PluginProcessorSeam::setEXTRAState (p, 1, Globals::pEasyBtn, Globals::pEXTRATree); } },
        { "meter mode", [] (ExtraState& s) { s.setMeterMode (2.0); },
          [] (PluginProcessor& p) { PluginProcessorSeam::setEXTRAState (p, juce::var (2.0), Globals::pIOMeterMode, Globals::pEXTRATree); } },
        { "modified mark cleared", [] (ExtraState& s) { s.clearModifiedMark(); },
          [] (PluginProcessor& p) { PluginProcessorSeam::setEXTRAState (p, juce::var (0), Globals::pRedDotState, Globals::pEXTRATree); } },
    };

    for (const auto& c : cases)
    {
        // Both processors are restored from one serialized state, so any difference afterwards
        // comes from the writes alone.
        PluginProcessor typed, byName;
        const auto base = stateOf (typed);

        for (auto* p : { &typed, &byName })
            p->setStateInformation (base.getData(), (int) base.getSize());

        c.typed (typed.extraState);
        c.byName (byName);
        EXPECT_EQ (stateOf (typed), stateOf (byName)) << c.what;
        PluginProcessorSeam::stopTimer (typed, 0);
    }

    PluginProcessor processor;
    processor.extraState.setWindowSize (700, 300);
    // Typed reads return the stored var: the width as text "700" and the height cast to int 300.
    // An entry never written reads as "Invalid Tree!!".
    EXPECT_EQ (processor.extraState.windowWidth().toString(), "700");
    EXPECT_EQ ((int) ExtraStateSeam::windowHeight (processor.extraState), 300);
    EXPECT_EQ (processor.extraState.themeSwitch().toString(), "Invalid Tree!!") << "missing reads as before";
}

TEST (ExtraState, APresetMovedOnDiskTellsTheHostOnlyWhenItsNameChanged)
{
    freshPresetsFolder();
    PluginProcessor processor;
    HostNotices notices;
    processor.addListener (&notices);

    // Neither setting the name nor reporting the same name as moved sends a notice; only a
    // different moved name stores it and notifies once.
    processor.extraState.setPresetName ("Old");
    processor.extraState.setMovedPresetName ("Old");
    EXPECT_EQ (notices.count, 0);

    processor.extraState.setMovedPresetName ("Drums/New");
    EXPECT_EQ (notices.count, 1);
    EXPECT_EQ (PluginProcessorSeam::getEXTRAState (processor, Globals::pPresetName, Globals::pEXTRATree).toString(), "Drums/New");

    processor.removeListener (&notices);
}

// Both slots start as the initial serialized state. Showing slot 1 saves the live state into A and
// restores B, so the threshold returns to its initial -10. Showing slot 0 again brings back the
// edit.
TEST (ExtraState, TheCompareSlotsKeepTheStateThatIsNotShown)
{
    freshPresetsFolder();
    PluginProcessor processor;
    const auto start = stateOf (processor);
    EXPECT_EQ (processor.extraState.abStateA, start);
    EXPECT_EQ (processor.extraState.abStateB, start);

    setParameterValue (processor, pThresholdSldr, -30.0f);
    const auto edited = stateOf (processor);

    processor.extraState.showCompareSlot (1);
    EXPECT_EQ (processor.extraState.abActiveSlot, 1);
    EXPECT_EQ (processor.extraState.abStateA, edited);
    EXPECT_FLOAT_EQ (parameterValue (processor, pThresholdSldr), -10.0f);

    processor.extraState.showCompareSlot (0);
    EXPECT_EQ (processor.extraState.abActiveSlot, 0);
    EXPECT_FLOAT_EQ (parameterValue (processor, pThresholdSldr), -30.0f);

    // A shown: a copy goes into B.
    processor.extraState.copyIntoHiddenSlot (false);
    EXPECT_EQ (processor.extraState.abStateB, stateOf (processor));
}

// A load, an edit, a rename and the rest: each listener hears once, on the
// message thread, of what changed, even when the change came from elsewhere.
TEST (ExtraState, ListenersHearOnceOfWhatChangedOnTheMessageThread)
{
    const auto folder = freshPresetsFolder();
    // Rewritten in every case, so each processor sees the same file.
    const auto other = folder.getChildFile ("Other.R46Preset");

    using E = ExtraState;
    const struct
    {
        const char* what;
        std::function<void (PluginProcessor&)> act;
        int heard;
        // When set, the mark is raised before listening, so clearing it inside the case is heard
        // as modifiedMarkChange.
        bool marked = false;
    } cases[] = {
        { "a load making another preset current",
          [&] (PluginProcessor& p) {
              // The preset sets the theme option, so the load also reports themeChange, and all
              // three changes must arrive in one call.
              ASSERT_TRUE (CurrentPreset::loadIntoProcessor (p, other));
              p.extraState.setPresetName ("Other");
              p.extraState.clearModifiedMark();
          },
          E::presetNameChange | E::modifiedMarkChange | E::themeChange, true },
        { "an edit while the watch runs",
          [] (PluginProcessor& p) {
              p.extraState.startModifiedWatch();
              setParameterValue (p, pThresholdSldr, -30.0f);
              PluginProcessorSeam::timerCallback (p, 0);
          },
          E::modifiedMarkChange },
        { "a preset renamed on disk", [] (PluginProcessor& p) { p.extraState.setMovedPresetName ("Drums/New"); }, E::presetNameChange },
        { "a restore on another thread",
          [&] (PluginProcessor& p) {
              juce::MemoryBlock bytes;
              ASSERT_TRUE (other.loadFileAsData (bytes));
              // The restore runs on a separate thread and is joined, yet the listeners must still
              // hear of it on the message thread.
              std::thread ([&] { p.setStateInformation (bytes.getData(), (int) bytes.getSize()); }).join();
          },
          E::presetNameChange | E::themeChange },
        { "the layout and the meter mode", [] (PluginProcessor& p) { p.extraState.setLayoutSwitch (true); p.extraState.setMeterMode (2.0); },
          E::layoutChange | E::meterModeChange },
        { "the other compare slot", [] (PluginProcessor& p) { p.extraState.showCompareSlot (1); }, E::compareSlotChange },
        { "an entry written again unchanged, and a parameter edit with no watch",
          [] (PluginProcessor& p) {
              // Writing the stored name back unchanged, and editing with no watch running, report
              // nothing, so no call may arrive.
              p.extraState.setPresetName (p.extraState.presetName());
              setParameterValue (p, pThresholdSldr, -20.0f);
              PluginProcessorSeam::timerCallback (p, 0);
          },
          0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PluginProcessor processor;
        // The first case loads this file and the fourth restores from its bytes.
        writePreset (other, stateText (entryXml (Globals::pPresetName, "Other") + entryXml (Globals::pThemeOpt, "2")));

        if (c.marked)
        {
            processor.extraState.startModifiedWatch();
            setParameterValue (processor, pReleaseSldr, 20.0f);
            PluginProcessorSeam::timerCallback (processor, 0);
            ASSERT_TRUE (processor.extraState.redDot.load());
        }

        // Drains the notices from construction and from the marking above, so only the act's
        // changes reach the listeners.
        deliverPostedMessages();

        Heard first, second;
        processor.extraState.addListener (&first);
        processor.extraState.addListener (&second);

        c.act (processor);
        deliverPostedMessages();

        for (auto* heard : { &first, &second })
        {
            // A c.heard of 0 means no call at all, not a call with mask 0.
            EXPECT_EQ (heard->calls, c.heard == 0 ? std::vector<int>() : std::vector<int> { c.heard });
            EXPECT_TRUE (heard->onMessageThread);
        }

        processor.extraState.removeListener (&first);
        processor.extraState.removeListener (&second);
        PluginProcessorSeam::stopTimer (processor, 0);
    }
}

// A host destroys the plug-in on a thread of its own while the plug-in's
// message thread may be telling listeners: the state goes away only after the
// delivery in progress, which meanwhile reads a state that is still whole.
TEST (ExtraState, GoingAwayOnAnotherThreadWaitsForADeliveryInProgress)
{
    freshPresetsFolder();
    PluginProcessor processor;
    processor.extraState.setPresetName ("Kept");

    // True while the thread sleeps (blocked), not while it runs or waits for a core.
    const auto isBlocked = [] (pid_t thread) {
        // Reads the state letter that follows the command name's closing parenthesis in the
        // thread's stat file. rfind is used because the name itself may contain ')'. 'S' is
        // interruptible sleep and 'D' uninterruptible.
        std::ifstream stat ("/proc/self/task/" + std::to_string (thread) + "/stat");
        std::string line;
        std::getline (stat, line);
        const auto end = line.rfind (')');
        return end != std::string::npos && end + 2 < line.size() && (line[end + 2] == 'S' || line[end + 2] == 'D');
    };

    struct Destroyer : ExtraState::Listener
    {
        // Runs inside a delivery: it deletes the state on a new thread, then waits until that
        // thread has finished or blocked, and reads the name only if the state is not yet gone.
        void extraStateChanged (int) override
        {
            destroyer = std::thread ([this] {
                // Kernel thread id, needed to find the thread's stat file.
                id.store ((pid_t) syscall (SYS_gettid));
                delete state;
                gone.store (true);
            });

            // The destruction has begun and either finished or stopped to wait.
            while (id.load() == 0 || ! (gone.load() || waits (id.load())))
                std::this_thread::yield();

            // Had the deletion finished, state would dangle, so the name is read only while it has
            // not.
            goneDuringDelivery = gone.load();

            if (! goneDuringDelivery)
                nameDuringDelivery = state->presetName();
        }

        ExtraState* state = nullptr;
        std::function<bool (pid_t)> waits;
        std::thread destroyer;
        std::atomic<pid_t> id { 0 };
        std::atomic<bool> gone { false };
        // Starts true, so a listener that is never called fails the check too.
        bool goneDuringDelivery = true;
        juce::String nameDuringDelivery;
    } destroyer;

    destroyer.waits = isBlocked;
    // A second ExtraState on the same processor, allocated on the heap so the listener's thread
    // can delete it.
    destroyer.state = new ExtraState (processor, processor.apvts, PluginProcessorSeam::undoManager (processor), processor);
    destroyer.state->addListener (&destroyer);
    // This change queues the delivery that runs the listener.
    destroyer.state->setThemeSwitch (true);
    // The listener runs here on the message thread and returns only once the destroying thread has
    // started.
    deliverPostedMessages();

    ASSERT_TRUE (destroyer.destroyer.joinable());
    // The deletion can complete only after the delivery has ended, so this join waits for both.
    destroyer.destroyer.join();
    EXPECT_FALSE (destroyer.goneDuringDelivery);
    EXPECT_EQ (destroyer.nameDuringDelivery, "Kept");
    EXPECT_TRUE (destroyer.gone.load());
}

// The host hears of an option outside the parameters by a click of the hidden
// switch; a click for an option every preset file took marks no preset.
TEST (ExtraState, TheHostHearsOfOptionsByAClickThatMarksOnlyWhatThePresetLacks)
{
    freshPresetsFolder();

    // For an option that every preset takes, the host still hears of it, but the timer tick must
    // not set redDot.
    for (const bool inEveryPreset : { false, true })
    {
        SCOPED_TRACE (inEveryPreset ? "in every preset" : "in the state only");
        PluginProcessor processor;
        InfoDumpClicks clicks (processor);
        processor.extraState.startModifiedWatch();

        if (inEveryPreset)
            processor.extraState.noteChangeForHostInEveryPreset();
        else
            processor.extraState.noteChangeForHost();

        // Either way the host gets exactly one click.
        EXPECT_EQ (clicks.count, 1);
        PluginProcessorSeam::timerCallback (processor, 0);
        // Only the option that presets lack marks the current preset as modified.
        EXPECT_EQ (processor.extraState.redDot.load(), ! inEveryPreset);
        PluginProcessorSeam::stopTimer (processor, 0);
    }
}
