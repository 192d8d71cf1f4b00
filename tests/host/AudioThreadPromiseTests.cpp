#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "../support/AllocationCounter.h"
#include "CodeOrigin.h"
#include "ProductBundle.h"
#include "SystemCallWatch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <execinfo.h>
#include <thread>

// Once prepared, the plug-in's audio thread neither allocates nor waits on a
// lock nor calls the system, through the real format wrappers, while host
// automation on the audio thread and edits on the host's message thread
// toggle every switch the latency depends on. Lock waits show as system calls
// (a contended lock sleeps in the kernel), so one watch covers both.
//
// Each allocation and system call on the audio thread is traced back. Those of
// the host alone, and two of the framework's VST3 wrapper before it calls the
// plug-in, are listed and let pass: it copies its channel maps on every call,
// and it takes a parameter's listener lock that the host's mirror of the
// automation into the edit controller may hold at that moment. Anything else
// that reaches into the plug-in fails the test.

namespace
{
    constexpr int blockSize = 128;
    constexpr double sampleRate = 48000.0;

    // The distinct stacks of the audio thread's allocations while it renders
    // (the same copy on every call has one), and allocations beyond them.
    constexpr int maxStacks = 64;
    constexpr int maxFrames = 32;
    void* allocationFrames[maxStacks][maxFrames];
    int allocationDepths[maxStacks];
    int distinctAllocations = 0;
    int untracedAllocations = 0;
    std::atomic<bool> recording { false };

    void recordAllocation()
    {
        if (! recording.load())
            return;

        void* frames[maxFrames];
        const auto depth = backtrace (frames, maxFrames);

        for (int i = 0; i < distinctAllocations; ++i)
            if (allocationDepths[i] == depth && std::equal (frames, frames + depth, allocationFrames[i]))
                return;

        if (distinctAllocations == maxStacks)
        {
            ++untracedAllocations;
            return;
        }

        std::copy (frames, frames + depth, allocationFrames[distinctAllocations]);
        allocationDepths[distinctAllocations++] = depth;
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const char* name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    class AudioThreadPromises : public ::testing::TestWithParam<hosttest::Format>
    {};
}

TEST_P (AudioThreadPromises, SwitchStormsFromTwoThreadsNeitherAllocateNorWaitNorCallTheSystem)
{
    if (! testutil::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    const auto& format = GetParam();
    auto product = hosttest::findProduct (format.name, juce::File (format.bundle));
    ASSERT_EQ (product.descriptions.size(), 1);

    juce::String error;
    auto instance = product.format->createInstanceFromDescription (*product.descriptions[0], sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;

    // Each thread toggles switches of its own, as a host's automation lane and
    // an edit in its window would.
    std::vector<juce::AudioProcessorParameter*> automation, edits;

    for (auto* name : { "OS SW", "Soul", "LookAhead SW" })
        automation.push_back (findParameter (*instance, name));
    for (auto* name : { "OS Type", "Lmt ModeSW.", "OverDrive" })
        edits.push_back (findParameter (*instance, name));

    for (auto* p : automation)
        ASSERT_NE (p, nullptr);
    for (auto* p : edits)
        ASSERT_NE (p, nullptr);

    instance->prepareToPlay (sampleRate, blockSize);

    constexpr int stormBlocks = 1500;
    std::atomic<bool> audioDone { false };
    std::vector<hosttest::CodeOrigin::Stack> allocationStacks, callStacks;
    std::int64_t allocations = 0;
    int stretchesWithCalls = 0;
    bool watched = false;

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        hosttest::SystemCallWatch watch;
        juce::Random random (7);
        int rendered = 0;

        auto render = [&] {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, (float) (0.5 * std::sin (0.01 * (rendered * blockSize + i) + c)));

            instance->processBlock (buffer, midi);
            ++rendered;
        };

        // The first blocks, with changes, settle what the wrappers set up on
        // first use (thread-local flags among them).
        for (int i = 0; i < 8; ++i)
        {
            automation[(size_t) i % automation.size()]->setValue ((float) (i % 2));
            render();
        }

        watched = watch.start();
        distinctAllocations = untracedAllocations = 0;
        testutil::AllocationCounter::observeThisThread (recordAllocation);

        for (int block = 0; block < stormBlocks; ++block)
        {
            // Automation lands between callbacks and reaches the plug-in inside the next.
            automation[(size_t) block % automation.size()]->setValue (random.nextBool() ? 1.0f : 0.0f);

            testutil::AllocationCounter counter;
            recording = true;
            watch.arm();
            render();
            watch.disarm();
            recording = false;
            allocations += counter.count();
        }

        testutil::AllocationCounter::observeThisThread (nullptr);
        watch.stop();

        stretchesWithCalls = watch.stretchesWithCalls();
        callStacks = watch.stacks();

        for (int i = 0; i < distinctAllocations; ++i)
            allocationStacks.emplace_back (allocationFrames[i], allocationFrames[i] + allocationDepths[i]);

        audioDone = true;
    });

    for (int i = 0; ! audioDone.load(); ++i)
    {
        edits[(size_t) i % edits.size()]->setValueNotifyingHost ((float) ((i / 3) % 2));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    audio.join();

    if (! watched)
        GTEST_SKIP() << "the kernel cannot watch system calls here";

    ASSERT_EQ (untracedAllocations, 0) << "more distinct allocation stacks than kept";

    hosttest::CodeOrigin origin;
    std::string framework;
    const std::vector<std::vector<std::string>> frameworkSites {
        {},
        { "juce::JuceVST3Component::processAudio<float>", "juce::JuceVST3Component::process" },
        { "juce::AudioProcessorParameter::sendValueChangedMessageToListeners", "juce::JuceVST3Component::process" },
    };

    for (const auto* kind : { "an allocation", "a system call" })
    {
        const auto& stacks = std::string (kind) == "an allocation" ? allocationStacks : callStacks;

        for (const auto& stack : stacks)
        {
            if (! origin.isFrameworkAlone (stack, frameworkSites))
                ADD_FAILURE() << kind << " through the plug-in's code:" << origin.describe (stack);
            else if (framework.size() < 4000)
                framework += std::string ("\n  ") + kind + ", the framework's or the host's alone:" + origin.describe (stack);
        }
    }

    if (! framework.empty())
        std::cout << "Allocations " << allocations << ", stretches with system calls " << stretchesWithCalls << framework << std::endl;

    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, AudioThreadPromises,
                          ::testing::Values (hosttest::Format { "VST3", TARNWELL_VST3_BUNDLE },
                                             hosttest::Format { "LV2", TARNWELL_LV2_BUNDLE }),
                          [] (const auto& info) { return std::string (info.param.name); });
