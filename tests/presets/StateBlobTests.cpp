/*
 * Tests the plugin's state blob. getStateInformation writes four magic bytes, a little-endian
 * length, one line of XML with each parameter as a PARAM child and other entries as EXTRA
 * children, and a final zero. setStateInformation accepts only a blob whose root tag is R46 in any
 * letter case. It ignores every other blob and leaves the processor and its undo history as they
 * were. Further tests cover non-finite values, missing parameters, undo history under long
 * automation and thousands of damaged blobs. A last test checks that StateEnvelope writes the same
 * bytes as the framework's copyXmlToBinary and parses them back.
 */
#include "support/StateTestSupport.h"
#include "presets/PresetFormat.h"
#include "presets/StateEnvelope.h"
#include "processor/PluginProcessorSeam.h"

using namespace statetest;

namespace
{
    juce::String textIn (const juce::MemoryBlock& blob)
    {
        // Drops the 8-byte header and the final zero, so for example a 109-byte blob gives 100
        // bytes of text.
        return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
    }

    // A processor whose state differs from a new instance's in parameters,
    // entries and undo history.
    void makeDistinct (PluginProcessor& processor)
    {
        setParameterValue (processor, pThresholdSldr, -20.0f);
        setParameterValue (processor, pRatioSldr, 5.0f);
        // After these calls the undo manager can undo, which the rejection test asserts before it
        // restores.
        PluginProcessorSeam::setEXTRAState (processor, 3, Globals::pThemeBtn, Globals::pEXTRATree);
        PluginProcessorSeam::setEXTRAState (processor, "some name", Globals::pPresetName, Globals::pEXTRATree);
    }
}

TEST (StateBlob, SaveWritesMagicLengthOneLineOfXmlAndFinalZero)
{
    PluginProcessor processor;
    makeDistinct (processor);

    // A block full of old bytes, longer than any state: the save must replace
    // them all, not write over the front.
    juce::MemoryBlock blob (1 << 16);
    blob.fillWith (0x55);
    processor.getStateInformation (blob);

    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    const auto size = blob.getSize();

    ASSERT_GT (size, 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The stored length counts the text bytes only, so 8 header bytes plus the text plus one zero
    // make up the size.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);
    // strlen stops exactly at the final zero, which shows that no zero byte appears earlier in the
    // text.
    EXPECT_EQ (std::strlen ((const char*) bytes + 8), size - 9) << "no zero byte inside the text";

    const auto text = textIn (blob);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <R46>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // Every parameter once as a PARAM child, whatever their order.
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    juce::StringArray ids;

    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        ids.add (child->getStringAttribute ("id"));

    // Matching the count, together with the check on each id below, means no parameter is missing
    // or written twice.
    EXPECT_EQ (ids.size(), processor.getParameters().size());

    // parameterIds may list ids that have no parameter in apvts. Only ids that have one are
    // expected.
    for (const auto& id : PluginProcessorSeam::parameterIds (processor))
        if (processor.apvts.getParameter (id) != nullptr)
        {
            EXPECT_TRUE (ids.contains (id)) << id;
        }

    EXPECT_EQ (entryValues (*xml, Globals::pPresetName), juce::StringArray ("some name"));
    EXPECT_EQ (entryValues (*xml, Globals::pThemeBtn), juce::StringArray ("3"));
}

TEST (StateBlob, SaveRestoreSaveGivesIdenticalBytes)
{
    PluginProcessor first;
    makeDistinct (first);
    const auto saved = stateOf (first);

    PluginProcessor second;
    second.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (stateOf (second), saved);
    EXPECT_FLOAT_EQ (parameterValue (second, pThresholdSldr), -20.0f);
    EXPECT_FLOAT_EQ (parameterValue (second, pRatioSldr), 5.0f);
    EXPECT_EQ (PluginProcessorSeam::getEXTRAState (second, Globals::pThemeBtn, Globals::pEXTRATree).toString(), "3");
    // A restore clears the undo history.
    EXPECT_FALSE (PluginProcessorSeam::undoManager (second).canUndo());
}

TEST (StateBlob, RestoreIgnoresEverythingThatIsNotOurState)
{
    PluginProcessor source;
    setParameterValue (source, pThresholdSldr, -45.0f);
    const auto valid = stateOf (source);

    // withBytes copies the valid blob and applies one edit to the copy.
    auto withBytes = [&valid] (std::function<void (juce::MemoryBlock&)> edit) {
        auto blob = valid;
        edit (blob);
        return blob;
    };

    auto setLength = [] (juce::uint32 length) {
        // Writes the value's own four bytes into the length field at offset 4.
        return [length] (juce::MemoryBlock& blob) { std::memcpy ((char*) blob.getData() + 4, &length, 4); };
    };

    // Each case breaks one part of the blob: the root tag, the size of the block, the magic, the
    // length field, the end of the text, or the XML itself.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "another root tag", blobOf (stateText (paramXml (pThresholdSldr, "-45"), "R46x")) },
        { "empty block", {} },
        { "eight bytes", withBytes ([] (juce::MemoryBlock& b) { b.setSize (8); }) },
        { "wrong magic", withBytes ([] (juce::MemoryBlock& b) { static_cast<char*> (b.getData())[0] = 'W'; }) },
        { "length 0", withBytes (setLength (0)) },
        { "negative length", withBytes (setLength (0xffffffffu)) },
        { "truncated text", withBytes ([] (juce::MemoryBlock& b) { b.setSize (b.getSize() / 2); }) },
        { "text that is no XML", withBytes ([] (juce::MemoryBlock& b) { std::memset ((char*) b.getData() + 8, 'x', b.getSize() - 9); }) },
    };

    for (const auto& [name, blob] : cases)
    {
        PluginProcessor processor;
        makeDistinct (processor);
        // This makes sure there is undo history that a wrongly accepted blob could wipe.
        ASSERT_TRUE (PluginProcessorSeam::undoManager (processor).canUndo());
        const auto before = stateOf (processor);

        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        EXPECT_EQ (stateOf (processor), before) << name;
        // The value must still be -20 from makeDistinct, not -45 from the source blob.
        EXPECT_FLOAT_EQ (parameterValue (processor, pThresholdSldr), -20.0f) << name;
        EXPECT_TRUE (PluginProcessorSeam::undoManager (processor).canUndo()) << name;
    }
}

TEST (StateBlob, LongAlternatingAutomationLeavesTheUndoHistoryFlat)
{
    PluginProcessor processor;
    auto* threshold = processor.apvts.getParameter (pThresholdSldr);
    auto* release = processor.apvts.getParameter (pReleaseSldr);
    auto& undo = PluginProcessorSeam::undoManager (processor);

    // Two controls automated in turn, the host reading the state after every
    // change, which writes the values into the tree.
    int step = 0;
    const auto automate = [&] (int changes) {
        for (int i = 0; i < changes; ++i, ++step)
        {
            // The two parameters take turns. step % 97 / 97 gives values from 0 to 96/97; for
            // example, step 98 gives 1/97.
            auto* parameter = step % 2 == 0 ? threshold : release;
            parameter->setValueNotifyingHost ((float) (step % 97) / 97.0f);
            // copyState writes the current values into the tree at each step, as a host reading
            // the state would.
            processor.apvts.copyState();
        }
    };

    // The counts after 2000 changes form the baseline, and 40000 more changes must not add to
    // either.
    automate (2000);
    const auto units = undo.getNumberOfUnitsTakenUpByStoredCommands();
    const auto actions = undo.getNumActionsInCurrentTransaction();

    automate (40000);
    EXPECT_EQ (undo.getNumberOfUnitsTakenUpByStoredCommands(), units);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), actions);
}

TEST (StateBlob, RestoreAcceptsTheRootTagInAnyLetterCase)
{
    PluginProcessor processor;
    const auto blob = blobOf (stateText (paramXml (pThresholdSldr, "-25.0"), "r46"));

    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (parameterValue (processor, pThresholdSldr), -25.0f);
}

TEST (StateBlob, RestoreReplacesTheExtraEntriesWhole)
{
    PluginProcessor processor;
    makeDistinct (processor);
    const auto blob = blobOf (stateText (paramXml (pRatioSldr, "3.0") + entryXml (Globals::pVersion, "1.1.5")));

    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    // "Invalid Tree!!" is what an absent entry reads as. The theme entry from makeDistinct is gone
    // because the blob does not list it.
    EXPECT_EQ (PluginProcessorSeam::getEXTRAState (processor, Globals::pThemeBtn, Globals::pEXTRATree).toString(), "Invalid Tree!!");
    EXPECT_EQ (PluginProcessorSeam::getEXTRAState (processor, Globals::pVersion, Globals::pEXTRATree).toString(), "1.1.5");

    const auto withoutEntries = blobOf (stateText (paramXml (pRatioSldr, "3.0")));
    processor.setStateInformation (withoutEntries.getData(), (int) withoutEntries.getSize());

    // A blob with no entries leaves no EXTRA child in the next save.
    EXPECT_EQ (stateXml (processor)->getChildByName ("EXTRA"), nullptr);
    EXPECT_EQ (PluginProcessorSeam::getEXTRAState (processor, Globals::pVersion, Globals::pEXTRATree).toString(), "Invalid Tree!!");
}

TEST (StateBlob, NonFiniteParameterValueLeavesThatParameterUnchanged)
{
    // "1e40" is beyond the range of a float. The other values in the same blob must still apply.
    for (const auto* bad : { "nan", "NaN", "inf", "-inf", "1e40" })
    {
        PluginProcessor processor;
        setParameterValue (processor, pThresholdSldr, -20.0f);

        const auto blob = blobOf (stateText (paramXml (pThresholdSldr, bad) + paramXml (pRatioSldr, "5.0")
                                             + entryXml (Globals::pThemeOpt, "2")));
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        EXPECT_FLOAT_EQ (parameterValue (processor, pThresholdSldr), -20.0f) << bad;
        EXPECT_FLOAT_EQ (parameterValue (processor, pRatioSldr), 5.0f) << bad;
        EXPECT_EQ (PluginProcessorSeam::getEXTRAState (processor, Globals::pThemeOpt, Globals::pEXTRATree).toString(), "2") << bad;

        // The state the host saves next holds the value the parameter kept.
        auto xml = stateXml (processor);
        auto* param = xml->getChildByAttribute ("id", pThresholdSldr);
        ASSERT_NE (param, nullptr);
        // The next save holds the kept value, not the rejected one.
        EXPECT_FLOAT_EQ ((float) param->getDoubleAttribute ("value"), -20.0f) << bad;
    }
}

TEST (StateBlob, ParameterMissingFromARestoredStateKeepsItsValueThroughTheNextSave)
{
    PluginProcessor processor;
    setParameterValue (processor, pThresholdSldr, -20.0f);
    stateOf (processor);

    const auto partial = blobOf (stateText (paramXml (pRatioSldr, "5.0")));
    processor.setStateInformation (partial.getData(), (int) partial.getSize());
    EXPECT_FLOAT_EQ (parameterValue (processor, pThresholdSldr), -20.0f);

    // The parameter missing from the restore keeps -20 through this save, so another instance
    // restored from it gets -20 rather than its own -40.
    const auto saved = stateOf (processor);
    PluginProcessor other;
    setParameterValue (other, pThresholdSldr, -40.0f);
    other.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_FLOAT_EQ (parameterValue (other, pThresholdSldr), -20.0f);
}

TEST (StateBlob, RandomAndMutatedBlobsNeverCrashAndChangeNothingUnlessValid)
{
    PluginProcessor processor;
    makeDistinct (processor);
    const auto baseline = stateOf (processor);

    // A fixed seed makes every run go through the same 3000 blobs.
    juce::Random random (0x5eed46);
    int accepted = 0;

    // The framework's own parser is the judge: a blob is valid exactly when it yields XML rooted
    // at R46 in any letter case.
    auto isValid = [] (const juce::MemoryBlock& blob) {
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        return xml != nullptr && xml->getTagName().equalsIgnoreCase ("R46");
    };

    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock blob;

        // Five kinds of blob, chosen by round: random bytes, flipped bytes, which come up twice as
        // often, a resized blob, and one tricky text byte.
        switch (round % 5)
        {
            case 0: // random bytes, sometimes behind a plausible header
                // Sizes run from 0 to 199. Half of the blobs with room for a header get the magic
                // and a length up to 399 that need not match the size.
                blob.setSize ((size_t) random.nextInt (200));
                random.fillBitsRandomly (blob.getData(), blob.getSize());

                if (blob.getSize() >= 8 && random.nextBool())
                {
                    std::memcpy (blob.getData(), "VC2!", 4);
                    const auto length = (juce::uint32) random.nextInt (400);
                    std::memcpy ((char*) blob.getData() + 4, &length, 4);
                }
                break;

            case 1: // flipped bytes anywhere
            case 2:
                blob = baseline;
                // One to four bytes are XORed with a value from 1 to 255, so each chosen byte does
                // change.
                for (int i = 1 + random.nextInt (4); --i >= 0;)
                    static_cast<juce::uint8*> (blob.getData())[random.nextInt ((int) blob.getSize())] ^= (juce::uint8) (1 + random.nextInt (255));
                break;

            case 3: // truncated or extended
                blob = baseline;
                // The new size runs from 0 to just under twice the old one. The true argument
                // fills any added space with zeros.
                blob.setSize ((size_t) random.nextInt ((int) blob.getSize() * 2), true);
                break;

            default: // a text byte replaced by a character that breaks or bends the XML
            {
                blob = baseline;
                const char tricky[] = { '<', '>', '"', '&', '/', '=', ' ', 0 };
                // The index runs from 8 to size - 2, so it stays inside the text and never touches
                // the header or the final zero. The tricky set includes a zero byte, which ends
                // the text early.
                static_cast<char*> (blob.getData())[8 + random.nextInt ((int) blob.getSize() - 9)] = tricky[random.nextInt (8)];
                break;
            }
        }

        const auto before = stateOf (processor);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        if (isValid (blob))
        {
            ++accepted;
            // An accepted blob is undone by restoring the baseline, so the next round starts from
            // the same state.
            processor.setStateInformation (baseline.getData(), (int) baseline.getSize());
        }
        else
        {
            ASSERT_EQ (stateOf (processor), before) << "round " << round;
        }

        for (auto* parameter : processor.getParameters())
            ASSERT_TRUE (std::isfinite (parameter->getValue())) << "round " << round;
    }

    EXPECT_GT (accepted, 0);
}

// Every host project and preset file ever saved holds the framework's binary
// form: the envelope of our own writes the same bytes.
TEST (StateEnvelope, WritesTheBytesTheFrameworkWritesIntoABlockOfAnySize)
{
    // These texts cover a minimal state, escaped attributes, non-ASCII text, a lower-case root, an
    // empty EXTRA child and nested unknown elements.
    const char* const texts[] = {
        "<R46/>",
        "<R46><PARAM id=\"a\" value=\"1.5\"/><EXTRA id=\"tq_r46_presetname\" value=\"Drums/Tight &amp; &quot;x&quot;\"/></R46>",
        "<r46><EXTRA id=\"n\" value=\"\xc3\x9c"
        "n\xc3\xaf"
        "c\xc3\xb8"
        "d\xc3\xa9"
        " \xe2\x9c\x93"
        "\"/><EXTRA/><Other><Deep a=\"1\"/></Other></r46>",
    };

    for (const auto* text : texts)
    {
        const auto xml = juce::parseXML (juce::String::fromUTF8 (text));
        ASSERT_NE (xml, nullptr) << text;

        // Blocks of 0, 3 and 65536 bytes, pre-filled with 0x55, show that the result does not
        // depend on what the block held before.
        for (const size_t before : { (size_t) 0, (size_t) 3, (size_t) 1 << 16 })
        {
            juce::MemoryBlock framework (before, true), ours (before, true);
            framework.fillWith (0x55);
            ours.fillWith (0x55);

            juce::AudioProcessor::copyXmlToBinary (*xml, framework);
            StateEnvelope::write (*xml, ours);
            EXPECT_EQ (ours, framework) << text << " into " << before << " bytes";

            // Parsing the written bytes must give back a tree equivalent to the one written.
            const auto back = StateEnvelope::parse (ours.getData(), ours.getSize());
            ASSERT_NE (back, nullptr) << text;
            EXPECT_TRUE (back->isEquivalentTo (xml.get(), false)) << text;
        }
    }
}
