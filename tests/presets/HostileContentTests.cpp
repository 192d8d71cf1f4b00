/*
 * Feeds a table of damaged state contents to each reader of stored state and checks that every one
 * is refused without hanging, both as a blob and as a file. The framework writer's output must
 * still parse to the same tree, whether it is padded by a host, missing its closing zero,
 * indented, or carrying a byte order mark and a comment. The untrusted XML parser is probed one
 * step either side of each limit. A host restore of hostile bytes must leave the processor's state
 * unchanged and still able to play, and preset scans must pass hostile files by untouched.
 */
#include "support/HostileContents.h"
#include "presets/PresetFormat.h"
#include "support/StateTestSupport.h"

#include "presets/GlobalOption.h"
#include "presets/StateEnvelope.h"
#include "presets/UntrustedXml.h"

using namespace statetest;

namespace
{
    juce::File hostileFile (const juce::File& folder, size_t index)
    {
        // Zero-pads the table index to two digits, so index 3 becomes Hostile 03.
        return folder.getChildFile ("Hostile " + juce::String ((int) index).paddedLeft ('0', 2) + Globals::PresetExtention);
    }

    void writeHostileFiles (const juce::File& folder)
    {
        folder.createDirectory();
        const auto table = hostile::contents();

        for (size_t i = 0; i < table.size(); ++i)
            ASSERT_TRUE (hostileFile (folder, i).replaceWithData (table[i].bytes.getData(), table[i].bytes.getSize()));
    }

    void expectHostileFilesUnchanged (const juce::File& folder)
    {
        const auto table = hostile::contents();

        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_EQ (fileBytes (hostileFile (folder, i)), table[i].bytes) << table[i].name;
    }

    juce::String goodPresetText (float threshold)
    {
        return stateText (paramXml (pThresholdSldr, juce::String (threshold)) + entryXml (Globals::pThemeOpt, "0"));
    }
}

TEST (HostileContent, TheReaderRefusesEveryDamagedStateAsBlobAndAsFile)
{
    const auto folder = freshPresetsFolder();
    folder.createDirectory();

    for (const auto& content : hostile::contents())
    {
        hostile::Watchdog watchdog (20, content.name);
        EXPECT_EQ (StateEnvelope::parse (content.bytes.getData(), content.bytes.getSize()), nullptr) << content.name;

        // The same file is overwritten on each pass, so the file reader sees exactly this case's
        // bytes.
        const auto file = folder.getChildFile ("case" + Globals::PresetExtention);
        ASSERT_TRUE (file.replaceWithData (content.bytes.getData(), content.bytes.getSize()));
        EXPECT_EQ (StateBlob::parseFile (file), nullptr) << content.name;
    }
}

TEST (HostileContent, WhatTheProductWritesStillReads)
{
    // The framework's writer: header, one line, closing zero, exact length.
    auto xml = juce::parseXML (hostile::goodText);
    juce::MemoryBlock written;
    StateEnvelope::write (*xml, written);

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };

    const Case cases[] = {
        { "as written", written },
        { "padded by a host", [&] { auto b = written; b.append ("\0\0\0\0", 4); return b; }() },
        { "without the closing zero", juce::MemoryBlock (written.getData(), written.getSize() - 1) },
        { "indented over lines", hostile::envelope ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R46>\n  <PARAM id=\"threshold\" value=\"-12\"/>\n"
                                                    "  <EXTRA id=\"tq_r46_version\" value=\"0\"/>\n</R46>\n") },
        { "with a UTF-8 byte order mark and a comment", hostile::envelope ("\xef\xbb\xbf<R46><!-- kept --><PARAM id=\"threshold\" value=\"-12\"/>"
                                                                           "<EXTRA id=\"tq_r46_version\" value=\"0\"/></R46>") },
    };

    for (const auto& c : cases)
    {
        auto parsed = StateEnvelope::parse (c.bytes.getData(), c.bytes.getSize());
        ASSERT_NE (parsed, nullptr) << c.what;
        // With false, attribute order counts as well, so the parsed tree must match the
        // framework's in order as well as content.
        EXPECT_TRUE (parsed->isEquivalentTo (xml.get(), false)) << c.what;
    }

    // Escaped characters and names in any script come back as they went in.
    juce::XmlElement named ("R46");
    auto* entry = named.createNewChildElement ("EXTRA");
    entry->setAttribute ("id", Globals::pPresetName);
    // The value mixes markup characters, quotes, a tab, a newline and multi-byte UTF-8 text, all
    // of which must come back unchanged through escaping and parsing.
    entry->setAttribute ("value", juce::String::fromUTF8 ("Lead <&> \"50%\"\ttab\nline \xe2\x80\x94 \xed\x95\x9c\xea\xb8\x80 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"));
    StateEnvelope::write (named, written);
    auto parsed = StateEnvelope::parse (written.getData(), written.getSize());
    ASSERT_NE (parsed, nullptr);
    EXPECT_TRUE (parsed->isEquivalentTo (&named, false));
}

TEST (HostileContent, LimitsAreBoundsNotGuesses)
{
    const auto atDepth = [] (int depth) { return hostile::nested (depth - 1); };
    const auto parses = [] (const std::string& text) { return UntrustedXml::parse (text.data(), text.size()) != nullptr; };

    // Each bound is probed at its last accepted value and one past it: depth 32, a 64 KiB
    // attribute value, 1999 children, 16 attributes on one element.
    EXPECT_TRUE (parses (atDepth (32)));
    EXPECT_FALSE (parses (atDepth (33)));
    EXPECT_TRUE (parses ("<R46 v=\"" + std::string (64 * 1024, 'x') + "\"/>"));
    EXPECT_FALSE (parses ("<R46 v=\"" + std::string (64 * 1024 + 1, 'x') + "\"/>"));
    EXPECT_TRUE (parses ("<R46>" + hostile::repeated ("<EXTRA/>", 1999) + "</R46>"));
    EXPECT_FALSE (parses ("<R46>" + hostile::repeated ("<EXTRA/>", 2000) + "</R46>"));
    const auto withAttributes = [] (int count) {
        std::string text = "<R46";

        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"1\"";

        return text + "/>";
    };
    EXPECT_TRUE (parses (withAttributes (16)));
    EXPECT_FALSE (parses (withAttributes (17)));
    EXPECT_TRUE (parses ("<R46>" + hostile::repeated ("<EXTRA id=\"a\" value=\"1\"/>", 1999) + "</R46>"));
    // 1999 children with two attributes each, 3998 in all, parse; 1334 children with three each,
    // 4002 in all, fail even though they are far fewer elements.
    EXPECT_FALSE (parses ("<R46>" + hostile::repeated ("<EXTRA id=\"a\" value=\"1\" x=\"2\"/>", 1334) + "</R46>"));
    // CDATA, an undeclared entity, a second root and a declared encoding other than UTF-8 are each
    // refused.
    EXPECT_FALSE (parses ("<R46><![CDATA[text]]></R46>"));
    EXPECT_FALSE (parses ("<R46>&unknown;</R46>"));
    EXPECT_FALSE (parses ("<R46/><R46/>"));
    EXPECT_FALSE (parses ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R46 v=\"\xe9\"/>"));
}

TEST (HostileContent, HostRestoreLeavesAWorkingPlugin)
{
    freshPresetsFolder();
    PluginProcessor processor;
    const auto before = stateOf (processor);

    for (const auto& content : hostile::contents())
    {
        hostile::Watchdog watchdog (20, content.name);
        // Each hostile blob must be refused as a whole: the processor's state compares equal to
        // the one before.
        processor.setStateInformation (content.bytes.getData(), (int) content.bytes.getSize());
        EXPECT_EQ (stateOf (processor), before) << content.name;
    }

    // The plug-in still plays.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, 0.5f * std::sin ((float) i * 0.1f));

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));

    // And still restores a good state.
    const auto good = blobOf (goodPresetText (-21.0f));
    // A good blob after the hostile ones still sets the threshold to -21.
    processor.setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_FLOAT_EQ (parameterValue (processor, pThresholdSldr), -21.0f);
}

TEST (HostileContent, InstanceCreationPassesByHostileTopLevelFilesAndLeavesThemAsTheyAre)
{
    const auto folder = freshPresetsFolder();
    writeHostileFiles (folder);
    const auto good = folder.getChildFile ("Good" + Globals::PresetExtention);
    writePreset (good, goodPresetText (-15.0f));

    {
        hostile::Watchdog watchdog (60, "instance creation");
        PluginProcessor processor;
        // Lets the start's preset upkeep finish before the files are checked.
        finishPresetUpkeep (processor);
    }

    expectHostileFilesUnchanged (folder);

    // The good preset got its name entry, as every start gives it.
    auto xml = presetXml (good);
    ASSERT_NE (xml, nullptr);
    // The upkeep names the good preset after its file, Good, while the hostile files beside it
    // keep their bytes.
    EXPECT_EQ (entryValues (*xml, Globals::pPresetName), juce::StringArray ("Good"));
}

TEST (HostileContent, ThemeWalkPassesByHostileFilesInASubFolder)
{
    const auto folder = freshPresetsFolder();
    writeHostileFiles (folder.getChildFile ("Downloads"));
    const auto good = folder.getChildFile ("Downloads/Good" + Globals::PresetExtention);
    writePreset (good, goodPresetText (-15.0f));

    GlobalOption::Outcome outcome;

    {
        hostile::Watchdog watchdog (60, "theme walk");
        // The walk reaches the Downloads subfolder; only Good counts as written, and the hostile
        // files count neither as written nor as failed.
        outcome = GlobalOption::writeIntoTree (folder, "1", Globals::pThemeOpt, Globals::pEXTRATree, "0");
    }

    expectHostileFilesUnchanged (folder.getChildFile ("Downloads"));
    EXPECT_EQ (outcome.written, 1);
    EXPECT_EQ (outcome.failed, 0) << "a file that is not a preset of ours is passed by, not reported";

    auto xml = presetXml (good);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (entryValues (*xml, Globals::pThemeOpt), juce::StringArray ("1"));
}
