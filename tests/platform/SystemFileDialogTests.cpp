// The system's save dialog is a program of its own: what goes to it and what
// comes back are bytes, and a path that is no text must come back exact.

#include "support/MessagePump.h"
#include "support/NameBytes.h"
#include "support/SystemDialogStandIn.h"

#include "platform/DiskNames.h"
#include "platform/FileOperations.h"
#include "platform/FileDialog.h"

#include <sys/stat.h>

using namespace namebytes;

namespace
{
    // The pair repeated 60 times gives a 120-byte folder name that is no text.
    const std::string overlong = repeated ("\xc1\xbf", 60);

    // Counts callbacks, so a test can require exactly one answer, and keeps the last file it was
    // given.
    struct Answer
    {
        int calls = 0;
        juce::File chosen;
    };

    // The holder is returned so the caller decides when the dialog ends, and resetting it is what
    // the last test checks; the callback captures answer by reference, so answer must outlive the
    // dialog.
    std::unique_ptr<platform::FileDialog> open (Answer& answer, const juce::File& start, bool saving = true)
    {
        std::unique_ptr<platform::FileDialog> holder;
        // Both modes get the same title and filter, so across the cases only the save or open
        // arguments differ.
        const auto choose = saving ? platform::chooseFileToSave : platform::chooseFileToOpen;
        choose (holder, "Save Current Preset", start, "*.R46Preset", [&answer] (const juce::File& chosen) {
            ++answer.calls;
            answer.chosen = chosen;
        });
        return holder;
    }

    // A folder whose own name is no text, made by its bytes.
    std::string hostileFolderIn (const juce::File& folder)
    {
        const auto path = pathOf (folder, overlong);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_EQ (::mkdir (path.c_str(), 0755), 0);
        return path;
    }
}

TEST (SystemFileDialog, TheStartGoesOutAndTheAnswerComesBackByTheirExactBytes)
{
    const auto folder = browsertest::freshFolder ("save-start");
    const auto hostile = hostileFolderIn (folder);
    // The same bytes as a juce::File, which is what the dialog is started from.
    const auto hostileFolder = platform::childOfDiskName (folder, overlong);

    // zenity gets the start in --filename, a folder with a trailing slash; kdialog gets it as a
    // plain argument followed by "(*.R46Preset)"; open mode drops --save and --confirm-overwrite.
    const struct
    {
        const char* program;
        juce::File start;
        std::vector<std::string> arguments;
        bool saving = true;
    } cases[] = {
        { "zenity", hostileFolder, { "--file-selection", "--save", "--confirm-overwrite", "--title=Save Current Preset", "--file-filter=*.R46Preset", "--filename=" + hostile + "/" } },
        { "zenity", platform::childOfDiskName (hostileFolder, "old\xe9"), { "--file-selection", "--save", "--confirm-overwrite", "--title=Save Current Preset", "--file-filter=*.R46Preset", "--filename=" + hostile + "/old\xe9" } },
        { "kdialog", platform::childOfDiskName (hostileFolder, "old\xe9"), { "--title=Save Current Preset", "--getsavefilename", hostile + "/old\xe9", "(*.R46Preset)" } },
        { "zenity", hostileFolder, { "--file-selection", "--title=Save Current Preset", "--file-filter=*.R46Preset", "--filename=" + hostile + "/" }, false },
        { "kdialog", hostileFolder, { "--title=Save Current Preset", "--getopenfilename", hostile + "/", "(*.R46Preset)" }, false },
    };

    for (const auto& c : cases)
    {
        testenv::SystemDialogStandIn program (c.program);
        const auto chosen = hostile + "/caf\xe9 \x80.R46Preset";
        // One line ending in a newline, as the program prints it; the chosen name is itself no
        // text.
        program.answer (chosen + "\n");

        Answer answer;
        const auto holder = open (answer, c.start, c.saving);
        ASSERT_NE (holder, nullptr);
        ASSERT_TRUE (testpump::until ([&] { return answer.calls > 0; })) << c.program;

        EXPECT_EQ (answer.calls, 1);
        // pathBytesOf gives back the bytes behind the juce::File, so equality shows the answer
        // survived the round trip unchanged.
        EXPECT_EQ (platform::pathBytesOf (answer.chosen), chosen) << c.program;
        EXPECT_EQ (program.arguments(), c.arguments) << c.program;
    }

    EXPECT_TRUE (platform::deletePermanently (folder));
}

TEST (SystemFileDialog, AnythingButOneAbsolutePathIsNoChoice)
{
    testenv::SystemDialogStandIn program;

    // The zero-byte case uses an explicit length of 9, so the NUL and everything after it stay in
    // the output.
    const struct
    {
        const char* what;
        std::string output;
        int exitCode;
    } cases[] = {
        { "cancelled", "", 1 },
        { "failed with a path", "/tmp/x.R46Preset\n", 5 },
        { "nothing said", "", 0 },
        { "a relative path", "x.R46Preset\n", 0 },
        { "two paths", "/tmp/a\n/tmp/b\n", 0 },
        { "a zero byte", std::string ("/tmp/a\0b\n", 9), 0 },
        { "crashed", "", 0 },
    };

    for (const auto& c : cases)
    {
        // A crash cannot be expressed as output plus exit code, so it is set through behave.
        if (std::string (c.what) == "crashed")
            program.behave ("crash");
        else
            program.answer (c.output, c.exitCode);

        Answer answer;
        // Preset to a non-empty file, so the check at 447 shows the callback really delivered an
        // empty one.
        answer.chosen = juce::File ("/not/yet");
        const auto holder = open (answer, juce::File());
        ASSERT_TRUE (testpump::until ([&] { return answer.calls > 0; })) << c.what;
        EXPECT_EQ (answer.calls, 1) << c.what;
        EXPECT_EQ (answer.chosen, juce::File()) << c.what;
    }
}

TEST (SystemFileDialog, ResettingTheHolderEndsTheProgramLeavesNoProcessAndNoAnswerComes)
{
    testenv::SystemDialogStandIn program;
    program.behave ("wait");

    Answer answer;
    auto holder = open (answer, juce::File());
    // Waits until the program is running and its pid is known.
    ASSERT_TRUE (testpump::until ([&] { return program.waitingProcess() > 0; }));
    const int pid = program.waitingProcess();
    EXPECT_FALSE (testenv::SystemDialogStandIn::isGone (pid));

    holder.reset();

    // Killed and reaped: not even a zombie is left.
    EXPECT_TRUE (testenv::SystemDialogStandIn::isGone (pid));

    // Anything the dialog could still have sent is queued before this.
    bool markerRan = false;
    // Queued calls run in order, so once the marker has run, any answer posted before the reset
    // would have run too, and calls is still 0.
    juce::MessageManager::callAsync ([&] { markerRan = true; });
    ASSERT_TRUE (testpump::until ([&] { return markerRan; }));
    EXPECT_EQ (answer.calls, 0);
}
