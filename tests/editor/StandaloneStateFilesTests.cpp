// The Standalone's state files are picked in the system's dialog program (a
// stand-in here): a path that is no text is written and read by its bytes.

#include "support/MessageBoxRecorder.h"
#include "support/MessagePump.h"
#include "support/NameBytes.h"
#include "support/StateTestSupport.h"
#include "support/SystemDialogStandIn.h"

#include "editor/StandaloneStateFiles.h"
#include "platform/DiskNames.h"
#include "platform/FileOperations.h"

#include <sys/stat.h>

using namespace namebytes;

TEST (StandaloneStateFiles, StateGoesToAndComesFromAFileNamedByNoTextAndWhatCannotBeReadOrWrittenIsSaid)
{
    testenv::SystemDialogStandIn program;
    testenv::MessageBoxRecorder boxes;
    PluginProcessor processor;
    juce::PropertySet settings;
    StandaloneStateFiles files ([&processor] { return &processor; }, &settings);

    const auto folder = browsertest::freshFolder ("standalone-state");
    const auto hostile = pathOf (folder, repeated ("\xc1\xbf", 60));
    ASSERT_EQ (::mkdir (hostile.c_str(), 0755), 0);
    const auto chosen = hostile + "/state\xe9";

    statetest::setParameterValue (processor, pThresholdSldr, -42.0f);
    program.answer (chosen + "\n");
    files.askUserToSaveState();
    ASSERT_TRUE (testpump::until ([&] { return contentAt (chosen).getSize() > 0; }));
    EXPECT_EQ (settings.getValue ("lastStateFile"), platform::textOfDiskBytes (chosen));

    // Loaded back from where the last dialog left off.
    statetest::setParameterValue (processor, pThresholdSldr, -10.0f);
    files.askUserToLoadState();
    ASSERT_TRUE (testpump::until ([&] { return statetest::parameterValue (processor, pThresholdSldr) == -42.0f; }));
    EXPECT_EQ (program.arguments(), (std::vector<std::string> { "--file-selection", "--title=Load a saved state", "--filename=" + chosen }));

    // A FIFO under the chosen name is refused at once, not waited on.
    const auto pipe = hostile + "/pipe";
    ASSERT_EQ (::mkfifo (pipe.c_str(), 0644), 0);
    program.answer (pipe + "\n");
    files.askUserToLoadState();
    ASSERT_TRUE (testpump::until ([&] { return ! boxes.boxes.empty(); }));
    EXPECT_EQ (boxes.boxes.back(), testenv::MessageBoxRecorder::Box ("Error whilst loading", "Couldn't read from the specified file!"));
    EXPECT_EQ (statetest::parameterValue (processor, pThresholdSldr), -42.0f);

    program.answer (hostile + "/gone/state\n");
    files.askUserToSaveState();
    ASSERT_TRUE (testpump::until ([&] { return boxes.boxes.size() == 2; }));
    EXPECT_EQ (boxes.boxes.back(), testenv::MessageBoxRecorder::Box ("Error whilst saving", "Couldn't write to the specified file!"));

    EXPECT_TRUE (platform::deletePermanently (folder));
}
