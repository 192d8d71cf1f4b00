/*
 * Tests how EXTRA entries are written and read in the processor's state tree through
 * PluginProcessorSeam. Setting a missing identifier appends one EXTRA child, and undo removes it.
 * On a write, identifiers and the tag match in any letter case, while a read needs the exact tag,
 * and a missing entry reads as "Invalid Tree!!". When two children share an identifier, a write
 * sets both and a read returns the first.
 */
#include "support/StateTestSupport.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessorSeam.h"

using namespace statetest;

namespace
{
    // Counts children whose type is EXTRA in any letter case, so entries tagged "extra" are
    // counted too.
    int countExtraChildren (PluginProcessor& processor)
    {
        int count = 0;

        for (const auto& child : processor.apvts.state)
            if (child.getType().toString().equalsIgnoreCase ("EXTRA"))
                ++count;

        return count;
    }

    // Replaces the whole state with the given XML, dropping any entries from before.
    void restore (PluginProcessor& processor, const juce::String& xmlText)
    {
        const auto blob = blobOf (xmlText);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    juce::String read (PluginProcessor& processor, const juce::String& id, const juce::String& tag = "EXTRA")
    {
        return PluginProcessorSeam::getEXTRAState (processor, id, tag).toString();
    }
}

TEST (ExtraEntries, SettingAMissingEntryAppendsOneChildAndOtherLetterCaseUpdatesIt)
{
    PluginProcessor processor;
    restore (processor, stateText ({}));
    const auto before = countExtraChildren (processor);

    // The write goes through the undo manager, so it can be undone.
    PluginProcessorSeam::setEXTRAState (processor, 2, Globals::pThemeBtn, "EXTRA");
    EXPECT_EQ (countExtraChildren (processor), before + 1);
    const auto last = processor.apvts.state.getChild (processor.apvts.state.getNumChildren() - 1);
    EXPECT_EQ (last.getProperty ("id").toString(), Globals::pThemeBtn);
    EXPECT_TRUE (PluginProcessorSeam::undoManager (processor).canUndo());

    // An upper-case identifier and a lower-case tag still find the child appended above instead of
    // adding another.
    PluginProcessorSeam::setEXTRAState (processor, 1, Globals::pThemeBtn.toUpperCase(), "extra");
    EXPECT_EQ (countExtraChildren (processor), before + 1);
    EXPECT_EQ (read (processor, Globals::pThemeBtn), "1");
    EXPECT_EQ (read (processor, Globals::pThemeBtn.toUpperCase()), "1");

    // A single undo brings the count back to what it was before the first write.
    PluginProcessorSeam::undoManager (processor).undo();
    EXPECT_EQ (countExtraChildren (processor), before);
}

TEST (ExtraEntries, ReadingAMissingEntryGivesInvalidTree)
{
    PluginProcessor processor;
    restore (processor, stateText (paramXml (pRatioSldr, "3.0")));

    EXPECT_EQ (read (processor, Globals::pVersion), "Invalid Tree!!");
    // Cast to int, the missing entry's text gives 0.
    EXPECT_EQ ((int) PluginProcessorSeam::getEXTRAState (processor, Globals::pVersion, "EXTRA"), 0);

    PluginProcessorSeam::setEXTRAState (processor, "1.1.5", Globals::pVersion, "EXTRA");

    EXPECT_EQ (read (processor, Globals::pThemeOpt), "Invalid Tree!!");
    EXPECT_EQ (read (processor, Globals::pVersion), "1.1.5");
    // The tag must exist exactly as asked for before any entry is looked at.
    EXPECT_EQ (read (processor, Globals::pVersion, "extra"), "Invalid Tree!!");
}

TEST (ExtraEntries, TwoChildrenWithOneIdentifierAreBothSetAndTheFirstIsRead)
{
    PluginProcessor processor;
    // The second entry has an upper-case identifier and a lower-case tag, with a parameter between
    // the two.
    restore (processor, stateText (entryXml (Globals::pPresetName, "first") + paramXml (pRatioSldr, "3.0")
                                   + entryXml (Globals::pPresetName.toUpperCase(), "second", "extra")));

    EXPECT_EQ (read (processor, Globals::pPresetName), "first");

    PluginProcessorSeam::setEXTRAState (processor, "both", Globals::pPresetName, "EXTRA");

    EXPECT_EQ (countExtraChildren (processor), 2);

    for (const auto& child : processor.apvts.state)
        if (child.getType().toString().equalsIgnoreCase ("EXTRA"))
        {
            EXPECT_EQ (child.getProperty ("value").toString(), "both");
        }
}
