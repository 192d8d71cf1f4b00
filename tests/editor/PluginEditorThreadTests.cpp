/*
 * Tests the editor against work done on other threads. Parameters set from a separate automation
 * thread must end up shown on the panel's knobs. The audio thread's processBlock must make no heap
 * allocation while editors are created, painted and destroyed on the message thread.
 */
#include "support/AllocationCounter.h"
#include "EditorTestSupport.h"
#include "support/MessagePump.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using editortest::Window;

namespace
{
    // Stereo in and out at 48 kHz with 512-sample blocks, the same block size the audio thread
    // below uses.
    void prepare (PluginProcessor& p)
    {
        p.setPlayConfigDetails (2, 2, 48000.0, 512);
        p.prepareToPlay (48000.0, 512);
    }
}

TEST (PluginEditorThreads, ControlsShowTheLastValuesAnotherThreadSet)
{
    Window window (prepare);
    auto& p = *window.processor;
    std::atomic<bool> stop { false };

    std::thread automation ([&] {
        // A fixed seed, so each run sets the same sequence of values.
        juce::Random random (19);
        const auto end = juce::Time::getMillisecondCounter() + 2000;

        while (juce::Time::getMillisecondCounter() < end)
        {
            for (auto* parameter : p.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            juce::Thread::sleep (10);
        }

        stop = true;
    });

    // The message thread is pumped while automation runs, so the editor handles updates as they
    // arrive instead of all at the end.
    testpump::until ([&] { return stop.load(); });
    automation.join();

    // Knobs whose parameter a knob stands for, and whether each shows its value.
    const auto knobs = [&] {
        std::vector<std::pair<juce::Slider*, juce::RangedAudioParameter*>> found;

        for (auto* child : window->mainPanel.getChildren())
            if (auto* knob = dynamic_cast<juce::Slider*> (child))
                if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.apvts.getParameter (knob->getName())))
                    found.emplace_back (knob, parameter);

        return found;
    }();

    const auto shows = [] (juce::Slider& knob, juce::RangedAudioParameter& parameter) {
        // The knob passes if it is within a thousandth of its range of the parameter's value,
        // converted from 0..1 into the parameter's own units.
        return std::abs (knob.getValue() - parameter.convertFrom0to1 (parameter.getValue())) <= 1e-3 * (knob.getMaximum() - knob.getMinimum());
    };

    // The last values reach the knobs through the message thread, as late as a busy machine delivers them.
    testpump::until ([&] {
        return std::all_of (knobs.begin(), knobs.end(), [&] (const auto& k) { return shows (*k.first, *k.second); });
    });

    for (const auto& [knob, parameter] : knobs)
        EXPECT_TRUE (shows (*knob, *parameter)) << knob->getName().toStdString() << " shows " << knob->getValue() << ", not "
                                                << parameter->convertFrom0to1 (parameter->getValue());

    // Makes sure the dynamic_casts found a fair number of knobs, since with none the checks above
    // would pass with nothing tested.
    EXPECT_GT (knobs.size(), 15u);
}

TEST (PluginEditorThreads, RenderingAllocatesNothingWhileEditorsOpenAndClose)
{
    if (! testutil::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted under a sanitizer";

    Window window (prepare);
    auto& p = *window.processor;
    std::atomic<bool> stop { false };
    // Stays -1 until the audio thread stores its count, so a thread that never reported cannot
    // read as zero.
    std::atomic<long long> allocations { -1 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi); // the first block may set things up
        // Counting starts only after the first block.
        testutil::AllocationCounter counter;
        int block = 0;

        while (! stop)
        {
            // A sine of the running sample index, so each block carries new signal.
            for (int i = 0; i < 512; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.5f * std::sin (0.03f * (float) (block * 512 + i)));

            p.processBlock (buffer, midi);
            ++block;
        }

        allocations = counter.count();
    });

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        window.editor.reset (dynamic_cast<PluginEditor*> (p.createEditor()));
        window.paint();
        window->timerCallback (4);
        window.editor.reset();
        // Pumps messages briefly with a condition that never holds, so the closed editor's posted
        // work runs before the next cycle.
        testpump::until ([] { return false; }, 5);
    }

    stop = true;
    audio.join();
    EXPECT_EQ (allocations.load(), 0);
}
