/*
 * Checks how a PresetFileWriter's default-preset edits reach preset files in a fresh folder.
 * setDefaultSize and change only queue edits; writeWaiting, or the writer once it is free, writes
 * them, and each test reads the files back. BusyWriter keeps the writer occupied so the tests can
 * see that queued edits do not land early and then land in the order given. The size may touch
 * only the width and height entries of the file named exactly Default, while layout edits reach
 * every letter case of that name.
 */
#include "support/FileFaults.h"
#include "support/StateTestSupport.h"

#include "presets/PresetFileWriter.h"
#include "presets/PresetFormat.h"
#include "presets/PresetOptionWorkerSeam.h"

#include "platform/FileOperations.h"

namespace defaultsizetest
{
    juce::File presetIn (const juce::File& folder, const juce::String& name)
    {
        return folder.getChildFile (name + Globals::PresetExtention);
    }

    // Leaves out either entry passed as nullptr, so a case can lack the width, the height or both.
    juce::String sizeEntries (const char* width, const char* height)
    {
        juce::String children;

        if (width != nullptr)
            children << statetest::entryXml (Globals::pWindowWidth, width);

        if (height != nullptr)
            children << statetest::entryXml (Globals::pWindowHeight, height);

        return children;
    }

    // Holds the writer busy until released, as a long job would.
    struct BusyWriter
    {
        // Posts a job that waits in 5 ms steps until the event is signalled or the writer asks it
        // to stop; the lambda holds its own copy of the shared pointer, so the event outlives this
        // object while the job runs.
        explicit BusyWriter (PresetFileWriter& w) : writer (w)
        {
            writer.perform ([gate = release] (const std::function<bool()>& shouldStop) {
                while (! gate->wait (5) && ! shouldStop())
                {
                }
            });
        }

        // Signalling here lets the job end even when a failed ASSERT leaves the test before finish
        // is called.
        ~BusyWriter() { release->signal(); }

        // Releases the job, then polls once a millisecond, up to 30000 times, and returns false if
        // the seam still reports the writer busy.
        bool finish()
        {
            release->signal();

            for (int i = 0; i < 30000 && PresetOptionWorkerSeam::isBusy (writer); ++i)
                juce::Thread::sleep (1);

            return ! PresetOptionWorkerSeam::isBusy (writer);
        }

        PresetFileWriter& writer;
        // Manual reset: once signalled the event stays signalled, so every later wait in the job
        // returns at once.
        std::shared_ptr<juce::WaitableEvent> release = std::make_shared<juce::WaitableEvent> (true);
    };
}

TEST (DefaultPresetEdits, TheDefaultSizeReachesOnlyTheSizeEntriesOfTheFileNamedExactlyDefault)
{
    using namespace defaultsizetest;

    struct Case
    {
        const char* what;
        juce::String name, text;
        const char* width; // expected entries, nullptr: file byte-identical
        const char* height;
    };

    const auto secondWidth = statetest::entryXml (Globals::pWindowWidth, "800");
    // Each call passes 1443.0 by 616.0 as the new size and 962.0 by 281.0 as a second pair; an
    // entry already present must take the new value and a missing one is added from the second
    // pair, so only the width at 700 ends as 1443.0 with a new height of 281.0.
    const Case cases[] {
        { "both entries, one twice", "Default", statetest::stateText (sizeEntries ("962.0", "411") + secondWidth), "1443.0", "616.0" },
        { "neither entry", "Default", statetest::stateText (statetest::entryXml (Globals::pPresetName, "Default")), "962.0", "281.0" },
        { "only the width", "Default", statetest::stateText (sizeEntries ("700", nullptr)), "1443.0", "281.0" },
        { "only the height", "Default", statetest::stateText (sizeEntries (nullptr, "300")), "962.0", "616.0" },
        { "another root", "Default", statetest::stateText (sizeEntries ("962.0", "411"), "Other"), nullptr, nullptr },
        { "no state at all", "Default", "garbage", nullptr, nullptr },
        { "another letter case", "DEFAULT", statetest::stateText (sizeEntries ("962.0", "411")), nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = statetest::freshPresetsFolder();
        const auto file = presetIn (folder, c.name);

        if (c.text.startsWith ("<"))
            statetest::writePreset (file, c.text);
        else
            ASSERT_TRUE (folder.createDirectory() && file.replaceWithText (c.text));

        const auto before = statetest::fileBytes (file);

        PresetFileWriter writer;
        writer.defaultPresetEdits.setDefaultSize (folder, 1443.0, 616.0, 962.0, 281.0);
        writer.defaultPresetEdits.writeWaiting();

        if (c.width == nullptr)
        {
            EXPECT_EQ (statetest::fileBytes (file), before);
            continue;
        }

        const auto xml = statetest::presetXml (file);
        ASSERT_NE (xml, nullptr);
        const auto widths = statetest::entryValues (*xml, Globals::pWindowWidth);
        const auto heights = statetest::entryValues (*xml, Globals::pWindowHeight);
        ASSERT_FALSE (widths.isEmpty() || heights.isEmpty());

        // Every width entry is checked, so in the first case the duplicate 800 entry must be
        // rewritten too.
        for (const auto& v : widths)
            EXPECT_EQ (v, c.width);

        for (const auto& v : heights)
            EXPECT_EQ (v, c.height);

        // The edit adds no preset-name entry: the count stays one where the starting text named
        // that key and zero elsewhere.
        EXPECT_EQ (statetest::entryValues (*xml, Globals::pPresetName).size(), c.text.contains (Globals::pPresetName) ? 1 : 0);
    }
}

TEST (DefaultPresetEdits, TheDefaultSizeAndTheLayoutsEditsWaitBehindTheWriterAndLandInTheOrderGiven)
{
    using namespace defaultsizetest;

    // A layout edit of the width before the size, or after it: the last word holds.
    for (const bool sizeLast : { true, false })
    {
        for (const bool byClosing : { false, true })
        {
            SCOPED_TRACE (juce::String (sizeLast ? "size last" : "size first") + (byClosing ? ", written at close" : ", written by the writer"));
            const auto folder = statetest::freshPresetsFolder();
            const auto exact = presetIn (folder, "Default");
            const auto other = presetIn (folder, "DEFAULT");
            statetest::writePreset (exact, statetest::stateText (sizeEntries ("962.0", "411.0") + statetest::entryXml (Globals::pEasyBtn, "1")));
            statetest::writePreset (other, statetest::stateText (sizeEntries ("962.0", "411.0")));
            const auto exactBefore = statetest::fileBytes (exact);

            PresetFileWriter writer;
            BusyWriter busy (writer);
            auto& edits = writer.defaultPresetEdits;

            if (! sizeLast)
                edits.setDefaultSize (folder, 1443.0, 616.0, 962.0, 411.0);

            edits.change (folder, "2", Globals::pEasyBtn, Globals::pEXTRATree);
            edits.change (folder, "1000", Globals::pWindowWidth, Globals::pEXTRATree);

            if (sizeLast)
                edits.setDefaultSize (folder, 1443.0, 616.0, 962.0, 411.0);

            // Every edit so far was only queued behind the busy job, so the file still holds its
            // first bytes.
            EXPECT_EQ (statetest::fileBytes (exact), exactBefore) << "nothing written on the caller's thread";

            // Two ways to drain the queue: writeWaiting on this thread, or releasing the job so
            // the writer works through it.
            if (byClosing)
                edits.writeWaiting();
            else
                ASSERT_TRUE (busy.finish());

            const auto xml = statetest::presetXml (exact);
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (statetest::entryValues (*xml, Globals::pEasyBtn), juce::StringArray ("2"));
            // The later of the layout's width of 1000 and the size's 1443.0 wins; the height is
            // 616.0 either way, since only the size touches it.
            EXPECT_EQ (statetest::entryValues (*xml, Globals::pWindowWidth), juce::StringArray (sizeLast ? "1443.0" : "1000"));
            EXPECT_EQ (statetest::entryValues (*xml, Globals::pWindowHeight), juce::StringArray ("616.0"));

            // The layout's edits reach every letter case; the size only the exact name.
            const auto otherXml = statetest::presetXml (other);
            ASSERT_NE (otherXml, nullptr);
            EXPECT_EQ (statetest::entryValues (*otherXml, Globals::pEasyBtn), juce::StringArray ("2"));
            EXPECT_EQ (statetest::entryValues (*otherXml, Globals::pWindowWidth), juce::StringArray ("1000"));
            // The size never reaches DEFAULT, so its height stays 411.0.
            EXPECT_EQ (statetest::entryValues (*otherXml, Globals::pWindowHeight), juce::StringArray ("411.0"));
        }
    }
}

TEST (DefaultPresetEdits, AFileReplacedWhileTheEditsAreWrittenIsReadAgainAndKeepsBoth)
{
    using namespace defaultsizetest;

    // The window closes while the writer's option for every preset is inside
    // the Default file: its write lands between the edits' read and replace.
    const auto folder = statetest::freshPresetsFolder();
    const auto file = presetIn (folder, "Default");
    statetest::writePreset (file, statetest::stateText (sizeEntries ("962.0", "411.0") + statetest::entryXml (Globals::pEasyBtn, "1")));

    bool replaced = false;
    {
        testenv::FileFaults faults ([&] (platform::FileStep step, const juce::File& item) {
            // Fires only on the first write step for this file and puts a newer version there with
            // a preset-name entry; replaced is set before that nested write, so if the write
            // passes through this hook again it is left alone.
            if (step == platform::FileStep::write && item == file && ! replaced)
            {
                replaced = true;
                const auto optionWritten = statetest::stateText (sizeEntries ("962.0", "411.0") + statetest::entryXml (Globals::pEasyBtn, "1")
                                                                 + statetest::entryXml (Globals::pPresetName, "Default"));
                EXPECT_TRUE (platform::writeFileSafely (file, statetest::blobOf (optionWritten), true));
            }

            return false;
        });

        PresetFileWriter writer;
        writer.defaultPresetEdits.setDefaultSize (folder, 1443.0, 616.0, 962.0, 411.0);
        writer.defaultPresetEdits.writeWaiting();
    }

    // The final file must hold both the hook's name entry and the new size, so the edits must read
    // the file again after it changed.
    ASSERT_TRUE (replaced);
    const auto xml = statetest::presetXml (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (statetest::entryValues (*xml, Globals::pPresetName), juce::StringArray ("Default"));
    EXPECT_EQ (statetest::entryValues (*xml, Globals::pWindowWidth), juce::StringArray ("1443.0"));
    EXPECT_EQ (statetest::entryValues (*xml, Globals::pWindowHeight), juce::StringArray ("616.0"));
}
