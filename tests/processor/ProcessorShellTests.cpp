/*
 * Tests the host-facing answers of the processor shell. These cover its name, its precision, MIDI
 * and tail answers, the single program and the bypass parameter. They also cover the buses and
 * which layouts the processor accepts, the per-control enable flags reached through getParam and
 * setParam, and the version stamp written when an editor is created. Each test builds its own
 * processor, so no state carries over between tests. layoutOf assembles a layout whose first set
 * on each side is the main bus and whose second input, when given, is the side-chain.
 */
#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"

namespace
{
    using Set = juce::AudioChannelSet;

    // Sets are added in list order: inputs[0] becomes the main input and inputs[1] the side-chain;
    // an empty list gives no bus on that side.
    juce::AudioProcessor::BusesLayout layoutOf (std::initializer_list<Set> inputs, std::initializer_list<Set> outputs)
    {
        juce::AudioProcessor::BusesLayout layout;

        for (const auto& set : inputs)
            layout.inputBuses.add (set);

        for (const auto& set : outputs)
            layout.outputBuses.add (set);

        return layout;
    }
}

TEST (ProcessorShell, AnswersTheHostFacingQuestions)
{
    PluginProcessor processor;

    EXPECT_EQ (processor.getName(), "R46 Tarnwell");
    EXPECT_TRUE (processor.supportsDoublePrecisionProcessing());
    // Double precision is not only offered but already in use on a freshly built processor.
    EXPECT_TRUE (processor.isUsingDoublePrecision());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.isTimerRunning (4)) << "a timer with nothing to do does not run";
    EXPECT_EQ (processor.designHeight, 100.0);
    EXPECT_EQ (processor.apvts.state.getType().toString(), "R46");

    // One program whatever the host selects.
    processor.setCurrentProgram (3);
    // Both calls must be ignored: the count stays 1, the current index 0 and the name Default,
    // whatever index or name the host passes.
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // The host's bypass is the same parameter object the tree holds under pBypassBtn, so both
    // paths change one value.
    EXPECT_EQ (bypass, processor.apvts.getParameter (pBypassBtn));
    EXPECT_EQ (bypass->getName (100), "Bypass");
}

TEST (ProcessorShell, DeclaresStereoMainAndSideChainBuses)
{
    PluginProcessor processor;

    // Two inputs, the main one and the side-chain, against one output.
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);

    // Every bus, side-chain included, defaults to stereo and is enabled from the start.
    const std::tuple<bool, int, const char*> buses[] { { true, 0, "Input" }, { true, 1, "sidechain" }, { false, 0, "Output" } };

    for (const auto& [isInput, index, name] : buses)
    {
        auto* bus = processor.getBus (isInput, index);
        EXPECT_EQ (bus->getName(), name);
        EXPECT_EQ (bus->getDefaultLayout(), Set::stereo()) << name;
        EXPECT_TRUE (bus->isEnabled()) << name;
        EXPECT_TRUE (bus->isEnabledByDefault()) << name;
    }
}

TEST (ProcessorShell, AcceptsMonoOrStereoMainWithAMonoOrStereoSideChainOnly)
{
    // 5.1 stands for a set that is neither mono nor stereo; disabled stands for a bus that is
    // present but switched off.
    const auto mono = Set::mono(), stereo = Set::stereo(), off = Set::disabled(), surround = Set::create5point1();

    // Accepted layouts have matching main input and output, each mono or stereo, plus an enabled
    // mono or stereo side-chain whose width need not match the main one, as the mono main with
    // stereo side-chain row shows; each false row breaks exactly one of these conditions.
    const std::tuple<juce::AudioProcessor::BusesLayout, bool, const char*> cases[] {
        { layoutOf ({ mono, mono }, { mono }), true, "mono, mono side-chain" },
        { layoutOf ({ mono, stereo }, { mono }), true, "mono, stereo side-chain" },
        { layoutOf ({ stereo, mono }, { stereo }), true, "stereo, mono side-chain" },
        { layoutOf ({ stereo, stereo }, { stereo }), true, "stereo, stereo side-chain" },
        { layoutOf ({ mono, stereo }, { stereo }), false, "mono in, stereo out" },
        { layoutOf ({ stereo, stereo }, { mono }), false, "stereo in, mono out" },
        { layoutOf ({ stereo, off }, { stereo }), false, "side-chain disabled" },
        { layoutOf ({ stereo }, { stereo }), false, "no side-chain bus" },
        { layoutOf ({ surround, stereo }, { surround }), false, "5.1 main" },
        { layoutOf ({ stereo, surround }, { stereo }), false, "5.1 side-chain" },
        { layoutOf ({ off, stereo }, { stereo }), false, "main input disabled" },
        { layoutOf ({ stereo, stereo }, {}), false, "no output bus" },
    };

    PluginProcessor processor;

    for (const auto& [layout, supported, description] : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), supported) << description;

    // The framework's own negotiation goes through the same rule.
    EXPECT_TRUE (processor.setBusesLayout (layoutOf ({ mono, mono }, { mono })));
    // After the accepted mono layout the main bus reports one input channel, while the layout with
    // a disabled side-chain is refused with false.
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 1);
    EXPECT_FALSE (processor.setBusesLayout (layoutOf ({ stereo, off }, { stereo })));
}

TEST (ProcessorShell, EnableFlagsAreSelectedByIdentifierInAnyCase)
{
    PluginProcessor processor;

    // Each control identifier is paired with the seam accessor of its flag; the identifiers are
    // held by reference to the global strings.
    const std::pair<const juce::String&, PluginProcessorSeam::Flag& (*) (PluginProcessor&)> flags[] {
        // clang-format off
        { pScHpfFreq, &PluginProcessorSeam::scHpfEnabled },       { pODSldr, &PluginProcessorSeam::overDriveEnabled },
        { pLinkSldr, &PluginProcessorSeam::linkEnabled },         { pTxInSldr, &PluginProcessorSeam::trimEnabled },
        // clang-format on
        { pDynamicsSldr, &PluginProcessorSeam::dynamicsEnabled },
        { pBiasSldr, &PluginProcessorSeam::biasEnabled },
        { pMixSldr, &PluginProcessorSeam::mixEnabled },
    };

    for (const auto& [id, flag] : flags)
    {
        // Every flag starts at 1, and getParam finds it under the upper-case spelling, so matching
        // ignores case.
        EXPECT_EQ (flag (processor).load(), 1) << id;
        EXPECT_TRUE (processor.getParam (id.toUpperCase())) << id;

        // Switching off through the upper-case spelling clears the same flag that getParam then
        // reads under the plain spelling.
        processor.setParam (id.toUpperCase(), 0);
        EXPECT_EQ (flag (processor).load(), 0) << id;
        EXPECT_FALSE (processor.getParam (id)) << id;

        // Switching back on leaves every flag at 1, which the final loop checks after the control
        // without a flag is touched.
        processor.setParam (id, 1);
        EXPECT_TRUE (processor.getParam (id)) << id;
    }

    // Controls without a flag read as enabled and cannot be switched off.
    processor.setParam (pAttackSldr, 0);
    // setParam on a control with no flag changes nothing: getParam still answers true, and the
    // loop below shows that no flag was touched either.
    EXPECT_TRUE (processor.getParam (pAttackSldr));

    for (const auto& [id, flag] : flags)
        EXPECT_EQ (flag (processor).load(), 1) << id;
}

TEST (ProcessorShell, EditorStampsTheVersionAndKeepsThePreviousOne)
{
    PluginProcessor processor;

    {
        // The editor is created and destroyed within this block; creating it is what stamps the
        // version.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (dynamic_cast<PluginEditor*> (editor.get()), nullptr);
        // With no version stored yet, previousVersion holds "Invalid Tree!!" and the stored
        // version becomes 1.1.5.
        EXPECT_EQ (processor.extraState.previousVersion, "Invalid Tree!!");
        EXPECT_EQ (PluginProcessorSeam::getEXTRAState (processor, Globals::pVersion, Globals::pEXTRATree).toString(), "1.1.5");
    }

    // Storing 0 as the version makes the next editor copy 0 into previousVersion before it writes
    // 1.1.5 again.
    PluginProcessorSeam::setEXTRAState (processor, "0", Globals::pVersion, Globals::pEXTRATree);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (processor.extraState.previousVersion, "0");
    EXPECT_EQ (PluginProcessorSeam::getEXTRAState (processor, Globals::pVersion, Globals::pEXTRATree).toString(), "1.1.5");
}
