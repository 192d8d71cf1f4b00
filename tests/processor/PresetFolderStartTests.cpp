/*
 * Tests what starting the processor does to a presets folder it tidies. Stale presets are
 * rewritten without leaving temporary or hidden files where another instance could list them, and
 * nothing goes to the Trash. A preset that is a symbolic link stays a link, and its target is left
 * as it was. The two-instance test re-runs this same test binary in a forked child, filtered to
 * the ChildInstance test, and passes the shared data folder in an environment variable. The child
 * runs the preset upkeep there while the parent starts a second processor and lists the folder.
 */
#include "support/BrowserTestSupport.h"
#include "presets/PresetFormat.h"
#include "support/StateTestSupport.h"

#include "platform/FileOperations.h"
#include "platform/Locations.h"
#include "platform/Trash.h"
#include "processor/PluginProcessorSeam.h"

#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // A preset whose index and name entries are out of line, so that a start
    // rewrites it.
    void writeStalePreset (const juce::File& file, int i)
    {
        // Threshold gets -(i % 40), so i = 45 writes -5; the index entry 9999 and the name entry
        // "stale" are what a start must correct.
        statetest::writePreset (file, statetest::stateText (statetest::paramXml (pThresholdSldr, juce::String (-(i % 40)))
                                                            + statetest::entryXml (Globals::pPresetIndex, "9999")
                                                            + statetest::entryXml (Globals::pPresetName, "stale")));
    }

    pid_t startInstanceInChild (const juce::File& dataHome)
    {
        // The shared folder comes first, followed by a copy of this process's whole environment,
        // so the child inherits everything else unchanged.
        std::vector<std::string> environment { "TARNWELL_SHARED_DATA=" + dataHome.getFullPathName().toStdString() };

        for (auto** variable = environ; *variable != nullptr; ++variable)
            environment.emplace_back (*variable);

        // Every string and the pointer array are built before fork, so the child only has to call
        // execle and _exit; fork duplicates the vectors, so the strings are still valid in the
        // child.
        std::vector<char*> pointers;

        for (auto& variable : environment)
            pointers.push_back (variable.data());

        // execle needs its environment array to end with a null pointer.
        pointers.push_back (nullptr);
        const auto child = ::fork();

        // In the child, /proc/self/exe re-runs this test binary, filtered to the child test;
        // _exit(127) is reached only if exec fails, and it leaves without running exit handlers.
        if (child == 0)
        {
            ::execle ("/proc/self/exe", "tarnwell_tests", "--gtest_filter=PresetFolderStart.ChildInstance", (char*) nullptr,
                      pointers.data());
            ::_exit (127);
        }

        // The parent gets the child's pid, or -1 when fork fails, which the caller's ASSERT_GT
        // turns into a failure.
        return child;
    }
}

// Run by the test below in a process of its own: one more instance starting.
TEST (PresetFolderStart, ChildInstance)
{
    // Only startInstanceInChild sets this variable, so an ordinary test run skips this test.
    const auto* dataHome = std::getenv ("TARNWELL_SHARED_DATA");

    if (dataHome == nullptr)
        GTEST_SKIP() << "runs only as the child of the two-instance test";

    ::setenv ("XDG_DATA_HOME", dataHome, 1);
    // With XDG_DATA_HOME pointing at the folder handed down, this processor's locations resolve
    // under the parent's shared folder.
    PluginProcessor processor;
    // The timer is stopped and the upkeep is run to its end here, so the process exits only after
    // the folder work is done.
    PluginProcessorSeam::stopTimer (processor, 0);
    statetest::finishPresetUpkeep (processor);
}

TEST (PresetFolderStart, ASecondInstanceStartedDuringTheFirstsMaintenanceNeverListsATemporaryFile)
{
    const auto presets = statetest::freshPresetsFolder();
    const auto trash = platform::trashFolder();
    trash.deleteRecursively();

    // The 1500 stale presets, Stale 0000 to Stale 1499, give the child's upkeep enough to rewrite
    // that it is still busy when the second instance lists the folder.
    for (int i = 0; i < 1500; ++i)
        writeStalePreset (presets.getChildFile ("Stale " + juce::String (i).paddedLeft ('0', 4) + Globals::PresetExtention), i);

    const auto child = startInstanceInChild (platform::sharedDocumentsFolder());
    ASSERT_GT (child, 0);
    // One second lets the child start and get into its rewriting before the second instance is
    // built.
    juce::Thread::sleep (1000);

    {
        PluginProcessor second;
        PluginProcessorSeam::stopTimer (second, 0);

        // Every listed entry must be a finished preset: neither a temporary name nor a dot file.
        for (const auto& file : PluginProcessorSeam::presetFiles (second))
        {
            EXPECT_FALSE (platform::isTemporaryName (file.getFileName())) << file.getFullPathName();
            EXPECT_FALSE (file.getFileName().startsWith (".")) << file.getFullPathName();
        }

        // 1501 is the 1500 written above plus one file this test does not write.
        EXPECT_EQ (PluginProcessorSeam::presetFiles (second).size(), 1501);
    }

    // Waiting for the child first means its upkeep has ended before the final checks; it must exit
    // normally with code 0.
    int status = 0;
    ::waitpid (child, &status, 0);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    // Both are done: nothing half-written is left, nothing went to the Trash,
    // and every preset is whole.
    EXPECT_FALSE (trash.getChildFile ("files").exists() && trash.getChildFile ("files").getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0);

    // Counts entries whose content parses as preset XML; with every entry parsing, the count
    // reaches 1501.
    int whole = 0;

    for (const auto& file : presets.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        EXPECT_FALSE (platform::isTemporaryName (file.getFileName())) << file.getFullPathName();
        whole += statetest::presetXml (file) != nullptr ? 1 : 0;
    }

    EXPECT_EQ (whole, 1501);
}

TEST (PresetFolderStart, APresetThatIsALinkStaysALink)
{
    const auto presets = statetest::freshPresetsFolder();
    const auto outside = browsertest::freshFolder ("linked-preset");
    // The real file lives outside the presets folder, and the link inside the folder carries the
    // same file name.
    const auto target = outside.getChildFile ("Far" + Globals::PresetExtention);
    writeStalePreset (target, 3);
    writeStalePreset (presets.getChildFile ("Near" + Globals::PresetExtention), 4);
    const auto link = presets.getChildFile ("Far" + Globals::PresetExtention);
    ASSERT_TRUE (target.createSymbolicLink (link, true));
    // The target's bytes before the start, to show afterwards that the upkeep did not write
    // through the link.
    const auto targetBytes = statetest::fileBytes (target);

    PluginProcessor processor;
    PluginProcessorSeam::stopTimer (processor, 0);
    statetest::finishPresetUpkeep (processor);

    // The link is not replaced by a regular file, the target keeps its bytes, and Near, a plain
    // file, is rewritten with its name entry taken from its file name.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (statetest::fileBytes (target), targetBytes);
    EXPECT_EQ (statetest::entryValues (*statetest::presetXml (presets.getChildFile ("Near" + Globals::PresetExtention)),
                                       Globals::pPresetName),
               juce::StringArray ("Near"));
}
