// The built VST3 and LV2 with their editor opened in a host window, shown,
// painted and closed 100 times while another thread renders audio. Needs a
// display: its own CTest entry runs it on a virtual screen; without one it skips.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "../support/MessagePump.h"
#include "../support/ProcessStatus.h"
#include "../support/XErrors.h"
#include "ProductBundle.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using hosttest::Format;

namespace
{
    class EditorHosting : public ::testing::TestWithParam<Format>
    {
    };
}

TEST_P (EditorHosting, OpensShowsPaintsAndClosesAHundredTimesWhileAudioRuns)
{
    if (std::getenv ("DISPLAY") == nullptr || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    testenv::ignoreXErrors();
    auto product = hosttest::findProduct (GetParam().name, hosttest::bundleUnderTest (GetParam().name, GetParam().bundle));
    ASSERT_EQ (product.descriptions.size(), 1);

    juce::String error;
    auto instance = product.format->createInstanceFromDescription (*product.descriptions[0], 48000.0, 256, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), 256);
        juce::MidiBuffer midi;
        int block = 0;

        while (! stop)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.5f * std::sin (0.05f * (float) (block * 256 + i)));

            instance->processBlock (buffer, midi);
            ++block;
        }
    });

    double afterFirst = 0.0;

    for (int cycle = 0; cycle < 100; ++cycle)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        juce::DocumentWindow window ("host", juce::Colours::black, 0, true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        // The host's window embedding settles on the first open (closing the
        // LV2 view before then trips the framework's embedding code).
        juce::MessageManager::getInstance()->runDispatchLoopUntil (cycle == 0 ? 5000 : 150);

        EXPECT_GE (editor->getWidth(), 962);
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_TRUE (picture.isValid());

        // Taking the view out of the window makes the host's embedding post a
        // call to itself (from each resize notice of the view's window, which
        // may arrive late under load): every posted call runs before the view
        // is deleted.
        window.clearContentComponent();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {}
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        if (cycle == 0)
            afterFirst = testutil::statusMegabytes ("VmRSS:");
    }

    stop = true;
    audio.join();
    instance->releaseResources();

    // A closed editor gives its frames back to the system: a hundred opens cost
    // no more than one.
    EXPECT_LT (testutil::statusMegabytes ("VmRSS:"), afterFirst + 10.0) << "after the first open: " << afterFirst << " MB";
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorHosting,
                          ::testing::Values (Format { "VST3", TARNWELL_VST3_BUNDLE }, Format { "LV2", TARNWELL_LV2_BUNDLE }),
                          [] (const auto& info) { return std::string (info.param.name); });
