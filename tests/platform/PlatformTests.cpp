/*
 * Checks the platform layer's small services one by one: the vector arithmetic used on audio
 * buffers, the XDG-based data, config and user-guide folders, hidden-file detection, the
 * replaceable millisecond clock and the opener that hands a target to xdg-open. Environment
 * variables are changed only through ScopedEnvironment, so each test leaves the process
 * environment as it found it. The clock and opener hooks are set and then put back to nullptr
 * inside the same test, so later tests reach the real ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdlib.h>
#include <vector>

#include "support/TestEnvironment.h"
#include "platform/Clock.h"
#include "platform/FileAttributes.h"
#include "platform/Locations.h"
#include "platform/Opener.h"
#include "platform/VectorOps.h"
#include "processor/PluginProcessor.h"

namespace
{
    // Sets or unsets an environment variable for one scope.
    struct ScopedEnvironment
    {
        // The old value is captured before anything changes, so the destructor can put it back; an
        // unset variable leaves previous empty and is unset again on destruction.
        ScopedEnvironment (const char* nameToUse, const char* value) : name (nameToUse)
        {
            if (const char* old = std::getenv (name))
                previous = std::string (old);

            // A null value unsets the variable, which is a different case from setting it to "",
            // and the XDG tests check both.
            if (value != nullptr)
                setenv (name, value, 1);
            else
                unsetenv (name);
        }

        ~ScopedEnvironment()
        {
            if (previous.has_value())
                setenv (name, previous->c_str(), 1);
            else
                unsetenv (name);
        }

        // Not copied: the pointer must stay valid until destruction, and every use in this file
        // passes a string literal.
        const char* name;
        std::optional<std::string> previous;
    };

    // Folder expectations are built from this path, so they follow whatever home the test
    // environment set up.
    juce::File home() { return juce::File (testenv::temporaryHome()); }
}

TEST (VectorOps, ComputeEachSampleAndWorkInPlace)
{
    std::vector<double> a { 1.0, -2.0, 0.5, 3.0, 1.0e-300 };
    std::vector<double> b { 4.0, 0.25, -1.0, 0.0, 2.0 };
    std::vector<double> out (a.size(), 99.0);
    const auto n = a.size();

    platform::scale (a.data(), -2.0, out.data(), n);
    // scale writes source times factor: 3 * -2 = -6, and 1e-300 becomes -2e-300 exactly, so a tiny
    // value is not flushed to zero.
    EXPECT_EQ (out, (std::vector<double> { -2.0, 4.0, -1.0, -6.0, -2.0e-300 }));

    platform::scaledAdd (a.data(), 0.5, b.data(), out.data(), n);
    // scaledAdd writes source * factor + addend: 0.5 * 0.5 + -1 = -0.75, and 1e-300 * 0.5 + 2
    // rounds to 2.0.
    EXPECT_EQ (out, (std::vector<double> { 4.5, -0.75, -0.75, 1.5, 2.0 }));

    platform::add (a.data(), b.data(), out.data(), n);
    EXPECT_EQ (out, (std::vector<double> { 5.0, -1.75, -0.5, 3.0, 2.0 }));

    // In place, as the audio path uses them.
    platform::scaledAdd (a.data(), 2.0, b.data(), b.data(), n);
    // b was both the addend and the destination: 2 * -2 + 0.25 = -3.75 and 2 * 0.5 + -1 = 0.
    EXPECT_EQ (b, (std::vector<double> { 6.0, -3.75, 0.0, 6.0, 2.0 }));
    platform::scale (a.data(), 3.0, a.data(), n);
    EXPECT_EQ (a, (std::vector<double> { 3.0, -6.0, 1.5, 9.0, 3.0e-300 }));

    // Clearing n - 1 elements leaves the last one at 2.0, which shows the count is honoured
    // exactly.
    platform::clear (out.data(), n - 1);
    EXPECT_EQ (out, (std::vector<double> { 0.0, 0.0, 0.0, 0.0, 2.0 }));

    std::vector<float> floats { 1.0f, 2.0f, 3.0f };
    platform::clear (floats.data(), floats.size());
    EXPECT_EQ (floats, (std::vector<float> { 0.0f, 0.0f, 0.0f }));
}

TEST (VectorOps, ScaledAddRoundsTheProductBeforeTheSum)
{
    // (1 + e)(1 - e) = 1 - e*e rounds to exactly 1 as a double; a fused
    // multiply-add would keep -e*e and leave a tiny non-zero result.
    const double e = std::ldexp (1.0, -30);
    const double source[] { 1.0 + e };
    const double addend[] { -1.0 };
    double result[] { 42.0 };

    platform::scaledAdd (source, 1.0 - e, addend, result, 1);
    // A fused multiply-add would leave -2^-60 here instead of zero.
    EXPECT_EQ (result[0], 0.0);
}

TEST (Locations, FoldersFollowTheUsersDataAndConfigFolders)
{
    const auto data = home().getChildFile ("data");

    {
        ScopedEnvironment xdg ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8());
        // With an absolute XDG_DATA_HOME, the shared documents folder is that folder itself, and
        // the application's folders go beneath it.
        EXPECT_EQ (platform::sharedDocumentsFolder(), data);
        EXPECT_EQ (platform::presetsFolder(), data.getChildFile ("Brindlewick/R46 Tarnwell/Presets"));
        EXPECT_EQ (platform::userGuidesFolder(), data.getChildFile ("Brindlewick/R46 Tarnwell/User Guides"));
    }

    // Unset, empty or relative: the XDG default under the home folder.
    for (const char* value : { (const char*) nullptr, "", "relative/share" })
    {
        ScopedEnvironment xdg ("XDG_DATA_HOME", value);
        // The streamed message names the value that failed, printing "(unset)" because a null
        // pointer cannot be streamed as text.
        EXPECT_EQ (platform::presetsFolder(), home().getChildFile (".local/share/Brindlewick/R46 Tarnwell/Presets"))
            << (value != nullptr ? value : "(unset)");
    }

    EXPECT_EQ (platform::applicationSupportFolder(), home().getChildFile (".config"));
    EXPECT_EQ (platform::browserSettingsFile(), home().getChildFile (".config/Brindlewick/R46 Tarnwell_Presets.settings"));

    // Guards against the framework's /opt location that the processor test below also rules out.
    EXPECT_FALSE (platform::presetsFolder().isAChildOf (juce::File ("/opt")));
}

TEST (Locations, UserGuidesAreFoundInTheUsersDataFolderThenInEachSystemDataFolder)
{
    const auto user = home().getChildFile ("user");
    const auto first = home().getChildFile ("first");
    const auto second = home().getChildFile ("second");
    // The list holds first, a relative entry, an empty entry and second, and the result at 219
    // contains only user, first and second, so relative and empty entries are dropped.
    const auto dirs = first.getFullPathName() + ":relative/share::" + second.getFullPathName();
    ScopedEnvironment data ("XDG_DATA_HOME", user.getFullPathName().toRawUTF8());
    ScopedEnvironment system ("XDG_DATA_DIRS", dirs.toRawUTF8());

    const juce::String name ("R46 Tarnwell User Guide-EN.pdf");
    const auto guideIn = [&] (const juce::File& share) { return share.getChildFile ("Brindlewick/R46 Tarnwell/User Guides").getChildFile (name); };

    // The user's own data folder comes first, then each system folder in the order XDG_DATA_DIRS
    // gives them.
    EXPECT_EQ (platform::userGuidesFolders(), (juce::Array<juce::File> { guideIn (user).getParentDirectory(), guideIn (first).getParentDirectory(), guideIn (second).getParentDirectory() }));

    // Nowhere: the user's own folder, so the menu's warning names what is missing.
    EXPECT_EQ (platform::userGuideFile (name), guideIn (user));

    // A package's guide in the last folder; a folder of the guide's name is no guide.
    ASSERT_TRUE (guideIn (second).create().wasOk());
    // A directory at the guide's path in first does not count as the guide, so the search goes on
    // to second.
    ASSERT_TRUE (guideIn (first).createDirectory().wasOk());
    EXPECT_EQ (platform::userGuideFile (name), guideIn (second));

    // The user's own copy comes first.
    ASSERT_TRUE (guideIn (user).create().wasOk());
    EXPECT_EQ (platform::userGuideFile (name), guideIn (user));

    // Unset: the XDG default system folders.
    ScopedEnvironment unset ("XDG_DATA_DIRS", nullptr);
    // With XDG_DATA_DIRS unset, folders[0] is still the user's folder, followed by
    // /usr/local/share and /usr/share.
    const auto folders = platform::userGuidesFolders();
    ASSERT_EQ (folders.size(), 3);
    EXPECT_EQ (folders[1], juce::File ("/usr/local/share/Brindlewick/R46 Tarnwell/User Guides"));
    EXPECT_EQ (folders[2], juce::File ("/usr/share/Brindlewick/R46 Tarnwell/User Guides"));
}

TEST (Locations, TheProcessorsPresetFolderComesFromThePlatformLayer)
{
    // The tests' fresh home, never the framework's /opt.
    PluginProcessor processor;
    // Built from XDG_DATA_HOME as the test environment set it, so the processor must take its
    // folder from the platform layer and not from a path of its own.
    const auto expected = juce::File (std::getenv ("XDG_DATA_HOME")).getChildFile ("Brindlewick/R46 Tarnwell/Presets");
    EXPECT_EQ (processor.presetsFolder, expected);
    EXPECT_TRUE (processor.presetsFolder.isAChildOf (home()));
}

TEST (FileAttributes, DotFoldersAreHidden)
{
    const auto root = home().getChildFile ("attributes");
    const auto hidden = root.getChildFile (".cache");
    const auto visible = root.getChildFile ("Vocals");
    ASSERT_TRUE (hidden.createDirectory());
    ASSERT_TRUE (visible.createDirectory());

    // Only the leading dot decides; both folders are plain empty directories.
    EXPECT_TRUE (platform::isHidden (hidden));
    EXPECT_FALSE (platform::isHidden (visible));
}

TEST (Clock, TestsCanReplaceAndRestoreTheClock)
{
    std::uint32_t now = 1000;
    // The lambda captures now by reference, so moving now forward changes the reading at once,
    // with no sleeping.
    platform::setMillisecondCounterForTesting ([&now] { return now; });

    EXPECT_EQ (platform::millisecondCounter(), 1000u);
    now += 10000;
    EXPECT_EQ (platform::millisecondCounter(), 11000u);

    // nullptr restores the real counter, which the remaining checks need.
    platform::setMillisecondCounterForTesting (nullptr);
    const auto first = platform::millisecondCounter();
    // Two back-to-back readings of the real clock never go backwards.
    EXPECT_GE (platform::millisecondCounter(), first);

    // The real clock counts as the framework's counter does: read between two
    // of its readings, it lies between them.
    const auto before = juce::Time::getMillisecondCounter();
    const auto between = platform::millisecondCounter();
    const auto after = juce::Time::getMillisecondCounter();
    EXPECT_LE (before, between);
    EXPECT_LE (between, after);
}

TEST (Opener, TheTargetIsOneArgumentAndOptionLikeTargetsAreRefused)
{
    const juce::String awkward ("/tmp/guides/User Guide \"EN\"; rm -rf ~ $(touch x).pdf");
    // Quotes, semicolon and $( ) all stay inside one argument after xdg-open, with no quoting
    // added and no splitting.
    EXPECT_EQ (platform::openerCommandFor (awkward), juce::StringArray (juce::String ("xdg-open"), awkward));
    EXPECT_EQ (platform::openerCommandFor ("https://brindlewick.example/a?b=c&d"),
               juce::StringArray ("xdg-open", "https://brindlewick.example/a?b=c&d"));

    juce::StringArray reached;
    // With the hook set, openUrl hands its target to the lambda instead of starting a program, and
    // reached records every target that got through.
    platform::setOpenerForTesting ([&] (const juce::String& target) { reached.add (target); return true; });

    // Empty and blank targets, and targets starting with '-' that xdg-open would read as options,
    // are refused before the hook; 301 confirms reached holds only awkward.
    for (const char* refused : { "", "   ", "-h", "--version" })
    {
        EXPECT_TRUE (platform::openerCommandFor (refused).isEmpty()) << refused;
        EXPECT_FALSE (platform::openUrl (refused)) << refused;
    }

    EXPECT_TRUE (platform::openUrl (awkward));
    EXPECT_EQ (reached, juce::StringArray (awkward));
    // Cleared so that the next test reaches the real system opener through PATH.
    platform::setOpenerForTesting (nullptr);
}

TEST (Opener, TheSystemOpenerGetsTheTargetWithoutAShell)
{
    // A stand-in opener first on PATH writes down the arguments it was given.
    const auto folder = home().getChildFile ("fake-opener");
    folder.createDirectory();
    const auto script = folder.getChildFile ("xdg-open");
    // The script writes its argument count and first argument to a .tmp file and then renames it,
    // so the test never reads a half-written .args file; $0 puts both files beside the script.
    script.replaceWithText ("#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n", false, false, "\n");
    script.setExecutePermission (true);

    // The folder goes first on PATH, so its xdg-open is found before any system copy; the old PATH
    // comes back when the scope ends.
    const juce::String path = folder.getFullPathName() + ":" + juce::String (std::getenv ("PATH"));
    ScopedEnvironment environment ("PATH", path.toRawUTF8());

    const auto marker = folder.getChildFile ("ran");
    // The target holds commands that would create marker if any shell parsed it.
    const auto target = "/tmp/a b; touch " + marker.getFullPathName() + " $(touch " + marker.getFullPathName() + ").pdf";
    ASSERT_TRUE (platform::openUrl (target));

    const auto args = folder.getChildFile ("xdg-open.args");

    // The opener runs on its own; a loaded machine may take seconds to start it.
    for (int i = 0; i < 6000 && ! args.existsAsFile(); ++i)
        juce::Thread::sleep (10);

    ASSERT_TRUE (args.existsAsFile()) << "the opener never ran";
    // "1\n" followed by the target means exactly one argument arrived, byte for byte, and the
    // absent marker shows no shell ran the embedded touch.
    EXPECT_EQ (args.loadFileAsString(), "1\n" + target);
    EXPECT_FALSE (marker.exists());
}
