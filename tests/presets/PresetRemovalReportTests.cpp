/*
 * Checks the text PresetRemoval gives around a permanent delete. The question warns that the items
 * cannot go to the Trash, names any other disks by full path and says nothing on them will be
 * deleted. The report is built from a three-value outcome and must say what went and what stayed.
 * Only the listed phrases are checked, so the rest of the wording may change.
 */
#include <gtest/gtest.h>

#include "presets/PresetRemoval.h"

// What the user is asked before, and told after, a permanent delete.
TEST (PresetRemovalReport, TheQuestionNamesTheOtherDisksAndTheReportSaysWhatWentAndWhatStayed)
{
    const juce::File disk ("/p/Bank/Sub/Disk");

    const auto plain = PresetRemoval::permanentDeleteQuestion ("Bank", {});
    EXPECT_TRUE (plain.contains ("cannot be moved to the Trash")) << plain;

    // Passing one disk puts its full path into the question.
    const auto withDisk = PresetRemoval::permanentDeleteQuestion ("Bank", { disk });
    EXPECT_TRUE (withDisk.contains (disk.getFullPathName())) << withDisk;
    EXPECT_TRUE (withDisk.contains ("Nothing on that disk will be deleted")) << withDisk;

    const struct
    {
        platform::DeleteOutcome outcome;
        juce::StringArray says;
    } cases[] = {
        { { true, false, {} }, { "was deleted permanently" } },
        { { false, true, { disk } }, { disk.getFullPathName(), "were kept", "Some items" } },
        { { false, false, { disk } }, { disk.getFullPathName(), "Nothing else was deleted" } },
        // A read-only disk: nothing went, and the user is told so.
        { { false, false, {} }, { "Nothing was deleted" } },
    };

    for (const auto& c : cases)
    {
        const auto report = PresetRemoval::permanentDeleteReport ("Bank", c.outcome);

        for (const auto& part : c.says)
            EXPECT_TRUE (report.contains (part)) << report;
    }
}
