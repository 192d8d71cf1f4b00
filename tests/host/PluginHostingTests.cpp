/*
 * Runs one set of hosting tests against both the VST3 and the LV2 build, as a parameterised
 * fixture that INSTANTIATE_TEST_SUITE_P fills with one Format per plug-in format. SetUp finds the
 * bundle through bundleUnderTest and findProduct and insists on exactly one description, so each
 * test can create its own instance from descriptions[0]. The tests check the description, the
 * parameter names, the program list, audio processing in the default layout, and a state saved
 * from one instance and restored into a fresh one. processOneBlock is shared by the last three and
 * also fails the test on any non-finite output sample.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ProductBundle.h"

// Selects the header's headers-only mode, so the VST3 SDK interface declarations used by
// programNames (Vst::IUnitInfo, ProgramListInfo, String128) are available here.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <cmath>

using hosttest::Format;

namespace
{
    // The plug-in's 34 parameter names in the order a VST3 host lists them; "Bypass" at index 1 is
    // what ShowsItsParametersWithTheirNames checks against getBypassParameter.
    const char* const expectedNames[] {
        "InfoDump",
        "Bypass",
        "Phase Flip",
        "OS SW",
        "OS Type",
        "SC SW",
        "LookAhead SW",
        "RatioFeel",
        "ScHpfFeel",
        "OverDrive",
        "Threshold",
        "Attack",
        "Release",
        "Knee",
        "Ratio",
        "Dynamics",
        "TX IN",
        "Out",
        "Bias",
        "Mix",
        "Makeup",
        "Sc/HPF",
        "PSI",
        "link",
        "link Step SW",
        "Soul",
        "Lmt ModeSW.",
        "Limiter Threshold",
        "Limiter Rls",
        "Hiss SW",
        "Hammer",
        "Rl&Atk Step SW",
        "Sub SW",
        "CLP Knee",
    };

    // Shared by instance creation, prepareToPlay and the test sine in processOneBlock, so every
    // test runs the plug-in at one rate and block size.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    // The programs as the host lists them. An LV2 host shows the bundle's
    // presets as programs; a VST3 host asks the plug-in's program lists, which
    // the framework's host only shows when there is more than one program.
    juce::StringArray programNames (juce::AudioPluginInstance& instance)
    {
        // getExtensions calls visitVST3Client only for a VST3 instance, so for LV2 the names come
        // only from the getProgramName loop below; the single "Default" the test expects holds
        // only if exactly one of the two sources yields it.
        struct ProgramLists : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override
            {
                using namespace Steinberg;
                Vst::IUnitInfo* units = nullptr;
                auto* component = client.getIComponentPtr();

                // A successful queryInterface hands back a counted reference, released after the
                // loop; any failure leaves names empty.
                if (component == nullptr || component->queryInterface (Vst::IUnitInfo::iid, (void**) &units) != kResultOk || units == nullptr)
                    return;

                for (int32 list = 0; list < units->getProgramListCount(); ++list)
                {
                    Vst::ProgramListInfo info {};

                    if (units->getProgramListInfo (list, info) != kResultOk)
                        continue;

                    for (int32 program = 0; program < info.programCount; ++program)
                    {
                        // Zero-initialised, so a program whose getProgramName fails adds an empty
                        // name rather than stale text.
                        Vst::String128 name {};
                        units->getProgramName (info.id, program, name);
                        // The cast only bridges the SDK's 16-bit char type to JUCE's UTF-16
                        // CharType; the buffer ends at the first zero.
                        names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
                    }
                }

                units->release();
            }

            juce::StringArray names;
        };

        ProgramLists lists;
        instance.getExtensions (lists);

        for (int i = 0; i < instance.getNumPrograms(); ++i)
            lists.names.add (instance.getProgramName (i));

        return lists.names;
    }

    class PluginHosting : public ::testing::TestWithParam<Format>
    {
    protected:
        static bool isLV2() { return juce::String (GetParam().name) == "LV2"; }

        // ASSERT in SetUp ends the test before its body runs; requiring exactly one description is
        // what lets every test use descriptions[0].
        void SetUp() override
        {
            ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

            product = hosttest::findProduct (GetParam().name, bundle);
            ASSERT_EQ (product.descriptions.size(), 1);
        }

        // Uses EXPECT because gtest's fatal assertions only work in void functions; each caller
        // ASSERTs on the returned pointer itself, and the error text explains a null result.
        std::unique_ptr<juce::AudioPluginInstance> createInstance()
        {
            juce::String error;
            auto instance = product.format->createInstanceFromDescription (*product.descriptions[0], sampleRate, blockSize, error);
            EXPECT_NE (instance, nullptr) << error;
            return instance;
        }

        // One block of a sine on every input channel, side-chain included.
        static void processOneBlock (juce::AudioPluginInstance& instance, float level = 0.5f)
        {
            // One buffer carries both input and output, so it needs the larger channel count: with
            // a stereo side-chain, for example, 4 inputs and 2 outputs give 4 channels.
            juce::AudioBuffer<float> buffer (juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / sampleRate));

            juce::MidiBuffer midi;
            instance.processBlock (buffer, midi);

            // Only the output channels are checked; an ASSERT here returns from this helper alone,
            // and the test is still marked failed.
            for (int channel = 0; channel < instance.getTotalNumOutputChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << "channel " << channel << ", sample " << i;
        }

        // Initialised when the fixture is built, from an environment variable if set, otherwise
        // from the path the build passed in.
        const juce::File bundle { hosttest::bundleUnderTest (GetParam().name, GetParam().bundle) };
        hosttest::ProductBundle product;
    };
}

TEST_P (PluginHosting, DescribesItselfAsTheProduct)
{
    const auto& description = *product.descriptions[0];
    EXPECT_EQ (description.name, "R46 Tarnwell");

    // Found in the built bundle, not in a copy installed elsewhere.
    EXPECT_EQ (description.lastFileModTime, bundle.getLastModificationTime());
    EXPECT_FALSE (description.isInstrument);

    if (! isLV2())
        EXPECT_EQ (description.manufacturerName, "Brindlewick");
}

TEST_P (PluginHosting, ShowsItsParametersWithTheirNames)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // An LV2 host adds a parameter for the standard "enabled" port and lists
    // the plug-in's own parameters in an order of its choosing; a VST3 host
    // shows exactly the plug-in's parameters in the plug-in's order.
    juce::StringArray names;

    // getName (100) allows names up to 100 characters, long enough that none is shortened before
    // the comparison.
    for (auto* p : instance->getParameters())
        if (! isLV2() || p != instance->getBypassParameter())
            names.add (p->getName (100));

    juce::StringArray expected;

    for (const auto* name : expectedNames)
        expected.add (name);

    // Either way the host's own bypass control is there.
    ASSERT_NE (instance->getBypassParameter(), nullptr);

    // A VST3 host's bypass is the plug-in's own "Bypass", second in the list.
    if (! isLV2())
        EXPECT_EQ (instance->getBypassParameter(), instance->getParameters()[1]);

    // Case-sensitive sort of both lists, so only the set of names is compared when the host picks
    // the order.
    if (isLV2())
    {
        names.sort (false);
        expected.sort (false);
    }

    // Matching the count of expectedNames catches extra parameters as well as missing ones.
    EXPECT_EQ (names.size(), 34);
    EXPECT_EQ (names.joinIntoString ("|"), expected.joinIntoString ("|"));
}

TEST_P (PluginHosting, ListsOneProgramWithAName)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // A format validator rejects a program without a name.
    EXPECT_EQ (programNames (*instance).joinIntoString ("|"), "Default");
}

TEST_P (PluginHosting, ProcessesAudioInItsDefaultLayout)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);

    // Each of the eight blocks below also checks that every output sample is finite.
    instance->prepareToPlay (sampleRate, blockSize);

    for (int block = 0; block < 8; ++block)
        processOneBlock (*instance);

    instance->releaseResources();
}

TEST_P (PluginHosting, StateRoundTripsThroughTheHost)
{
    // Plain values picked away from every default.
    const std::pair<const char*, float> settings[] {
        { "Threshold", 0.3f },
        { "Ratio", 1.0f },
        { "Attack", 0.25f },
        { "Mix", 0.5f },
        { "link", 0.4f },
        { "Lmt ModeSW.", 1.0f },
        { "Bias", 0.75f },
    };

    // Looks a parameter up by its displayed name; an unknown name gives nullptr.
    auto findParameter = [] (juce::AudioPluginInstance& instance, const char* name) -> juce::AudioProcessorParameter* {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    };

    // Declared outside the block so the saved state and values outlive the source instance, which
    // is destroyed before the restored one is created.
    juce::MemoryBlock saved;
    std::vector<float> before;

    {
        auto source = createInstance();
        ASSERT_NE (source, nullptr);
        source->prepareToPlay (sampleRate, blockSize);

        for (const auto& [name, value] : settings)
        {
            auto* p = findParameter (*source, name);
            ASSERT_NE (p, nullptr) << name;
            // setValueNotifyingHost takes a normalised 0..1 value, so the settings above are in
            // that range.
            p->setValueNotifyingHost (value);
        }

        // Some formats hand parameter changes over with the next block.
        processOneBlock (*source);

        // Snapshot of every parameter after the block, including those the plug-in derived or
        // snapped from the settings.
        for (auto* p : source->getParameters())
            before.push_back (p->getValue());

        source->getStateInformation (saved);
        source->releaseResources();
    }

    ASSERT_GT (saved.getSize(), 0u);

    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (sampleRate, blockSize);
    // The block after restoring lets changes that a format applies during processing land before
    // the values are read.
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    processOneBlock (*restored);

    const auto& parameters = restored->getParameters();
    // The counts must match for the index-by-index comparison to pair the same parameters; a
    // control with 500 steps has steps of 0.002, the tolerance used below.
    ASSERT_EQ ((size_t) parameters.size(), before.size());

    // Within a step of the finest control: the plug-in snaps what the host sets.
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_NEAR (parameters[i]->getValue(), before[(size_t) i], 2.0e-3f) << parameters[i]->getName (100);

    // Checks the values asked for, with a looser tolerance than the snapshot comparison above.
    for (const auto& [name, value] : settings)
        EXPECT_NEAR (findParameter (*restored, name)->getValue(), value, 0.01f) << name;
}

// The name generator uses Format::name, so each test's name ends in VST3 or LV2.
INSTANTIATE_TEST_SUITE_P (Formats, PluginHosting,
                          ::testing::Values (Format { "VST3", TARNWELL_VST3_BUNDLE }, Format { "LV2", TARNWELL_LV2_BUNDLE }),
                          [] (const auto& info) { return std::string (info.param.name); });
