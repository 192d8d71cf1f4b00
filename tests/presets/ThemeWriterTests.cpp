/*
 * Tests GlobalOption::writeIntoTree, which rewrites the theme entry in the presets under a folder,
 * by checking what it leaves on disk. Helpers build preset text holding a theme and a threshold,
 * set the theme to "1" across a folder, and read back the theme, the threshold, stat data and any
 * temporary-named files. testenv::FileFaults calls a hook at each write and rename step. Tests use
 * it to act between a preset's new form being written and renamed into place: a concurrent save, a
 * kill of a forked child, or another clean-up run. The kill test re-executes the test binary with
 * an environment variable so that only the child test walks the folder.
 */
#include "support/BrowserTestSupport.h"
#include "presets/PresetFormat.h"
#include "support/FileFaults.h"
#include "support/StateTestSupport.h"

#include "platform/FileOperations.h"
#include "presets/GlobalOption.h"

#include <csignal>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::FileStep;

namespace
{
    // Builds state text with the threshold parameter and the theme entry. Tests that save over a
    // preset pass a different threshold, such as "-33", so that save can be traced afterwards.
    juce::String holding (const juce::String& theme, const juce::String& threshold = "-10")
    {
        return statetest::stateText (statetest::paramXml (pThresholdSldr, threshold)
                                     + statetest::entryXml (Globals::pThemeOpt, theme));
    }

    // Sets the theme entry to "1" in the presets under folder. Throughout these tests "2" is the
    // old theme and "1" the new one. The returned Outcome counts files written, read-only and
    // failed.
    GlobalOption::Outcome writeDark (const juce::File& folder)
    {
        return GlobalOption::writeIntoTree (folder, "1", Globals::pThemeOpt, Globals::pEXTRATree, "0");
    }

    juce::StringArray themeOf (const juce::File& file)
    {
        const auto xml = statetest::presetXml (file);
        // A file that can't be parsed yields the single value "unreadable", so comparisons against
        // "1" or "2" fail instead of dereferencing null.
        return xml == nullptr ? juce::StringArray ("unreadable") : statetest::entryValues (*xml, Globals::pThemeOpt);
    }

    // Returns the value attribute of the first child whose id is the threshold parameter. It
    // returns an empty string if the file can't be parsed or has no such child.
    juce::String thresholdOf (const juce::File& file)
    {
        const auto xml = statetest::presetXml (file);

        if (xml != nullptr)
            for (auto* child : xml->getChildIterator())
                if (child->getStringAttribute ("id") == pThresholdSldr)
                    return child->getStringAttribute ("value");

        return {};
    }

    struct stat statOf (const juce::File& file)
    {
        // lstat does not follow a symlink. Its result is ignored, so a missing file reports this
        // zeroed struct, with mode 0 and uid 0.
        struct stat info = {};
        ::lstat (file.getFullPathName().toRawUTF8(), &info);
        return info;
    }

    // Lists files and folders recursively, without following symlinks, keeping those whose name
    // platform::isTemporaryName accepts. An empty result means no write left a temporary behind.
    juce::StringArray temporariesBelow (const juce::File& folder)
    {
        juce::StringArray found;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
            if (platform::isTemporaryName (entry.getFile().getFileName()))
                found.add (entry.getFile().getFullPathName());

        return found;
    }
}

// Both presets start with the old theme. The 0444 one must be counted read-only and keep its exact
// bytes and mode. The 0640 one in a subfolder must be rewritten, keep mode 0640 and, under root,
// keep owner 1234 and group 5678.
TEST (ThemeWriter, ReadOnlyPresetsStayAsTheyAreAndOthersKeepModeAndOwner)
{
    const auto folder = browsertest::freshFolder ("theme-modes");
    const auto locked = folder.getChildFile ("Locked.R46Preset");
    const auto shared = folder.getChildFile ("Sub/Shared.R46Preset");
    statetest::writePreset (locked, holding ("2"));
    statetest::writePreset (shared, holding ("2"));
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0444), 0);
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0640), 0);
    // Only root can chown to an arbitrary uid and gid, so ownership is set and checked only then.
    const bool root = ::geteuid() == 0;

    if (root)
    {
        ASSERT_EQ (::chown (shared.getFullPathName().toRawUTF8(), 1234, 5678), 0);
    }

    const auto lockedBytes = statetest::fileBytes (locked);
    const auto outcome = writeDark (folder);

    EXPECT_EQ (outcome.written, 1);
    EXPECT_EQ (outcome.readOnly, 1);
    EXPECT_EQ (outcome.failed, 0);
    EXPECT_EQ (statetest::fileBytes (locked), lockedBytes);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ (statOf (locked).st_mode & 07777, 0444u);
    EXPECT_EQ (themeOf (shared), juce::StringArray ("1"));
    EXPECT_EQ (statOf (shared).st_mode & 07777, 0640u);

    if (root)
    {
        EXPECT_EQ (statOf (shared).st_uid, 1234u);
        EXPECT_EQ (statOf (shared).st_gid, 5678u);
    }
}

// The hook injects a save of b after the walk has written b's new form but before that form is
// renamed into place. b must end with the saved threshold -33 and the new theme 1, and both files
// must count as written.
TEST (ThemeWriter, APresetSavedWhileTheWalkHoldsItIsReadAgainAndKeepsTheSave)
{
    const auto folder = browsertest::freshFolder ("theme-save");
    const auto a = folder.getChildFile ("a.R46Preset");
    const auto b = folder.getChildFile ("b.R46Preset");
    statetest::writePreset (a, holding ("2"));
    statetest::writePreset (b, holding ("2"));

    // Between writing b's new form and putting it in place, the user saves b.
    bool armed = false, saved = false;
    {
        testenv::FileFaults faults ([&] (FileStep step, const juce::File& item) {
            // armed records that b's new form has been written, so the next rename is where the
            // save goes. saved limits the save to one time, so later rename steps run untouched.
            if (step == FileStep::write && item == b && ! saved)
                armed = true;
            else if (step == FileStep::rename && armed && ! saved)
            {
                saved = true;
                EXPECT_TRUE (platform::writeFileSafely (b, statetest::blobOf (holding ("2", "-33")), true));
            }

            return false;
        });
        const auto outcome = writeDark (folder);
        EXPECT_EQ (outcome.written, 2);
        EXPECT_EQ (outcome.failed, 0);
    }

    ASSERT_TRUE (saved);
    EXPECT_EQ (thresholdOf (b), "-33");
    EXPECT_EQ (themeOf (b), juce::StringArray ("1"));
    EXPECT_EQ (themeOf (a), juce::StringArray ("1"));
}

// The name is padded with 'l' to exactly 255 UTF-8 bytes, extension included, which is the usual
// file-name limit. At that length no longer sibling name fits beside it. Both the theme write and
// a later safe save over it must still succeed and leave no temporary behind.
TEST (ThemeWriter, NamesOfTheLongestLengthAreWrittenAndSavedOver)
{
    const auto folder = browsertest::freshFolder ("theme-long");
    const auto name = juce::String::repeatedString ("l", 255 - Globals::PresetExtention.length()) + Globals::PresetExtention;
    ASSERT_EQ (name.getNumBytesAsUTF8(), 255u);
    const auto file = folder.getChildFile (name);
    {
        // Written in place: a temporary name beside it would be too long.
        juce::FileOutputStream out (file);
        const auto blob = statetest::blobOf (holding ("2"));
        ASSERT_TRUE (out.openedOk());
        out.write (blob.getData(), blob.getSize());
    }

    EXPECT_EQ (writeDark (folder).written, 1);
    EXPECT_EQ (themeOf (file), juce::StringArray ("1"));
    // Saves again over the long name with theme 3 and threshold -5. The threshold check confirms
    // the new content landed.
    EXPECT_TRUE (platform::writeFileSafely (folder, file, statetest::blobOf (holding ("3", "-5")), true));
    EXPECT_EQ (thresholdOf (file), "-5");
    EXPECT_TRUE (temporariesBelow (folder).isEmpty());
}

// Run by the test below in a process of its own, which it kills mid-walk.
TEST (ThemeWriter, ChildWalkForTheKillTest)
{
    // Only the parent test below sets this variable, so in an ordinary run this test is skipped.
    const auto* folderText = std::getenv ("TARNWELL_KILLED_WALK");

    if (folderText == nullptr)
        GTEST_SKIP() << "runs only as the child of the kill test";

    const juce::File folder (folderText);
    int renames = 0;
    // Counts renames across the whole walk. On the 20th it creates the sentinel file "halfway"
    // beside the folder and blocks in pause() forever, so the parent's SIGKILL arrives while a
    // temporary file exists.
    testenv::FileFaults faults ([&] (FileStep step, const juce::File&) {
        // Halfway, with a temporary file written: tell the parent, then wait to be killed.
        if (step == FileStep::rename && ++renames == 20)
        {
            folder.getSiblingFile ("halfway").create();

            for (;;)
                ::pause();
        }

        return false;
    });
    // The outcome is ignored because the process is killed before the walk ends.
    writeDark (folder);
}

// Forty presets are made, even numbers in the folder and odd ones in Sub, each with threshold -i
// so they can be told apart. A forked child is killed at the 20th rename. Exactly one temporary
// must remain, and removeLeftoverTemporaries must clear it. Every preset must parse with theme 1
// or 2 and keep its own threshold. A dark count of 19 means renames 1 to 19 completed and the 20th
// did not.
TEST (ThemeWriter, AWalkKilledHalfwayLeavesEveryPresetWholeAndTheNextStartClearsItsTemporary)
{
    const auto base = browsertest::freshFolder ("theme-kill");
    const auto folder = base.getChildFile ("Presets");

    for (int i = 0; i < 40; ++i)
        statetest::writePreset (folder.getChildFile ((i % 2 == 0 ? "" : "Sub/") + juce::String (i).paddedLeft ('0', 2) + ".R46Preset"),
                                holding ("2", juce::String (-i)));

    const auto halfway = base.getChildFile ("halfway");
    // Everything the child needs is made before the fork.
    std::vector<std::string> environment { "TARNWELL_KILLED_WALK=" + folder.getFullPathName().toStdString() };

    // The child gets the marker variable first, followed by the parent's whole environment.
    for (auto** variable = environ; *variable != nullptr; ++variable)
        environment.emplace_back (*variable);

    std::vector<char*> environmentPointers;

    for (auto& variable : environment)
        environmentPointers.push_back (variable.data());

    environmentPointers.push_back (nullptr);
    const auto child = ::fork();
    ASSERT_GE (child, 0);

    // The child replaces itself with this same binary through /proc/self/exe, filtered to the
    // child test. If execle fails, _exit(127) ends it without running the parent's test code.
    if (child == 0)
    {
        ::execle ("/proc/self/exe", "tarnwell_tests", "--gtest_filter=ThemeWriter.ChildWalkForTheKillTest", (char*) nullptr,
                  environmentPointers.data());
        ::_exit (127);
    }

    // Polls up to 3000 times at 10 ms each, about 30 seconds, for the sentinel file.
    for (int waited = 0; waited < 3000 && ! halfway.exists(); ++waited)
        juce::Thread::sleep (10);

    const bool reached = halfway.exists();
    ::kill (child, SIGKILL);
    int status = 0;
    ::waitpid (child, &status, 0);
    ASSERT_TRUE (reached) << "the child never got halfway";

    EXPECT_EQ (temporariesBelow (folder).size(), 1) << "the killed walk left its temporary file";
    EXPECT_EQ (platform::removeLeftoverTemporaries (folder), 1);
    EXPECT_TRUE (temporariesBelow (folder).isEmpty());

    int dark = 0;

    for (int i = 0; i < 40; ++i)
    {
        const auto file = folder.getChildFile ((i % 2 == 0 ? "" : "Sub/") + juce::String (i).paddedLeft ('0', 2) + ".R46Preset");
        const auto theme = themeOf (file);
        EXPECT_TRUE (theme == juce::StringArray ("1") || theme == juce::StringArray ("2")) << file.getFullPathName();
        EXPECT_EQ (thresholdOf (file), juce::String (-i));
        dark += theme == juce::StringArray ("1") ? 1 : 0;
    }

    EXPECT_EQ (dark, 19);
}

// From inside the first rename hook, while this write still holds its temporary, a clean-up run
// must remove nothing. The write must then still complete with theme 1.
TEST (ThemeWriter, ALeftoverInUseByALivingWriterIsNotCleared)
{
    const auto folder = browsertest::freshFolder ("theme-living");
    statetest::writePreset (folder.getChildFile ("a.R46Preset"), holding ("2"));
    int removed = -1;
    {
        testenv::FileFaults faults ([&] (FileStep step, const juce::File&) {
            // Another start's clean-up, while this write holds its temporary file.
            if (step == FileStep::rename && removed < 0)
                removed = platform::removeLeftoverTemporaries (folder);

            return false;
        });
        EXPECT_EQ (writeDark (folder).written, 1);
    }

    EXPECT_EQ (removed, 0);
    EXPECT_EQ (themeOf (folder.getChildFile ("a.R46Preset")), juce::StringArray ("1"));
}
