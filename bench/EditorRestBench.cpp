#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "BenchHome.h"
#include "editor/PluginEditor.h"
#include "look/PictureStore.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "support/XErrors.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// What the open editor costs while nothing changes: one process, the editor in
// a window of its own on the display (run it under xvfb-run), an audio thread
// feeding the processor 512-sample blocks in real time, and once everything
// has arrived and the meters have fallen back, 10 s of the process's CPU time
// over wall time, as a percentage of one core. The audio thread's share and the
// message thread's are reported beside it; what is not audio is the editor's
// (the message thread and the framework's timer thread). The process's wake-ups
// per second (context switches of all its threads) over the same time. Each
// theme and layout in silence, the dark full layout with a 1 kHz tone at
// -12 dBFS (meters moving), an empty window, and the processor with no window;
// the dark and bright full layouts at a host's content scale of 2, and the dark
// one enlarged to 90 % of a 2560 pixel wide screen. The first star cycle's
// share is reported too, and the pictures decoded while at rest.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/tarnwell_bench --benchmark_filter=atRest
namespace
{
    struct Environment
    {
        Environment()
        {
            benchhome::useOwnHome ("tarnwell-rest-home");

            // A plug-in leaves X errors to its host: as the host here, ignore the
            // harmless ones of a window without a window manager.
            // (once the framework has loaded the X library and set its own handler)
            juce::Desktop::getInstance().getDisplays();
            testenv::ignoreXErrors();
        }

        juce::ScopedJuceInitialiser_GUI gui;
    };

    // Never destroyed: at exit the framework's own statics (its list of
    // objects deleted at shutdown) are gone before a static of ours would be.
    Environment& environment()
    {
        static auto* e = new Environment();
        return *e;
    }

    double cpuSeconds (int who)
    {
        rusage usage {};
        getrusage (who, &usage);
        return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
               + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
    }

    // Every thread's context switches so far, voluntary or not: each is a time
    // the thread stopped and later woke again.
    double contextSwitches()
    {
        double total = 0.0;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            juce::StringArray lines;
            lines.addLines (task.getChildFile ("status").loadFileAsString());

            for (const auto& line : lines)
                if (line.contains ("voluntary_ctxt_switches"))
                    total += line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
        }

        return total;
    }

    // Runs the message loop as an application does: asleep until something is due.
    void runMessagesFor (double seconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * seconds;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    // Blocks at the pace of a 44.1 kHz device; counts its own CPU time.
    class AudioThread
    {
    public:
        AudioThread (PluginProcessor& p, float toneGain)
            : processor (p),
              gain (toneGain),
              thread ([this] { run(); })
        {
        }

        ~AudioThread()
        {
            running = false;
            thread.join();
        }

        void startCounting() { countFrom = true; }
        double countedSeconds() const { return counted.load(); }

    private:
        void run()
        {
            constexpr int blockSize = 512;
            constexpr double rate = 44100.0;
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            double phase = 0.0;
            double start = -1.0;
            auto next = std::chrono::steady_clock::now();
            const auto period = std::chrono::microseconds ((long long) (1.0e6 * blockSize / rate));

            while (running)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = gain * (float) std::sin (phase);
                    phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / rate;
                    buffer.setSample (0, i, sample);
                    buffer.setSample (1, i, sample);
                }

                phase = std::fmod (phase, 2.0 * juce::MathConstants<double>::pi);
                processor.processBlock (buffer, midi);

                if (countFrom && start < 0.0)
                    start = cpuSeconds (RUSAGE_THREAD);

                if (start >= 0.0)
                    counted = cpuSeconds (RUSAGE_THREAD) - start;

                next += period;
                std::this_thread::sleep_until (next);
            }
        }

        PluginProcessor& processor;
        float gain;
        std::atomic<bool> running { true }, countFrom { false };
        std::atomic<double> counted { 0.0 };
        std::thread thread;
    };

    // A window with nothing in it: what the framework's window costs by itself
    // (it redraws on a display-rate timer whether or not anything changed).
    class EmptyWindow : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    enum class Window
    {
        editor,
        empty,
        none
    };

    void atRest (benchmark::State& state, int themeOption, bool compact, float toneDb, Window shown = Window::editor,
                 float hostScale = 1.0f, int width = 0)
    {
        environment();

        PluginProcessor processor;
        processor.setPlayConfigDetails (2, 2, 44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        processor.setEXTRAState (themeOption, Globals::pThemeOpt, Globals::pEXTRATree);
        processor.setEXTRAState (compact ? 2 : 1, Globals::pEasyBtn, Globals::pEXTRATree);

        const auto toneGain = toneDb > -200.0f ? juce::Decibels::decibelsToGain (toneDb) : 0.0f;
        double processPercent = 0.0, audioPercent = 0.0, messagePercent = 0.0, firstCyclePercent = 0.0, wakeUps = 0.0;
        int decodesAtRest = 0;

        for (auto _ : state)
        {
            AudioThread audio (processor, toneGain);
            std::unique_ptr<juce::Component> editor;

            if (shown == Window::empty)
            {
                editor = std::make_unique<EmptyWindow>();
                editor->setSize (962, 411);
            }
            else if (shown == Window::editor)
            {
                auto* pluginEditor = processor.createEditor();
                editor.reset (pluginEditor);

                // As a host asks for a content scale, and as it enlarges the window.
                if (hostScale != 1.0f)
                    pluginEditor->setScaleFactor (hostScale);

                if (width > 0)
                    pluginEditor->setSize (width, (int) (width * (compact ? 281.0 : 411.0) / 962.0));
            }

            if (editor != nullptr)
            {
                editor->setVisible (true);
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                editor->toFront (false);
            }

            // The first paints end, the meters fall back and the stars go
            // through a whole cycle (12 s), their frames made ahead of need.
            const auto firstStart = juce::Time::getMillisecondCounterHiRes();
            const auto firstCpu = cpuSeconds (RUSAGE_SELF);
            audio.startCounting();
            runMessagesFor (14.0);
            const auto firstWall = 1.0e-3 * (juce::Time::getMillisecondCounterHiRes() - firstStart);
            const auto audioFirst = audio.countedSeconds();
            firstCyclePercent = 100.0 * (cpuSeconds (RUSAGE_SELF) - firstCpu - audioFirst) / firstWall;
            const auto decodesBefore = PictureStore::getInstance()->getTotalDecodeCount();

            const auto wallStart = juce::Time::getMillisecondCounterHiRes();
            const auto cpuStart = cpuSeconds (RUSAGE_SELF);
            const auto messageStart = cpuSeconds (RUSAGE_THREAD);
            const auto switchesStart = contextSwitches();
            runMessagesFor (10.0);
            const auto wall = 1.0e-3 * (juce::Time::getMillisecondCounterHiRes() - wallStart);
            processPercent = 100.0 * (cpuSeconds (RUSAGE_SELF) - cpuStart) / wall;
            messagePercent = 100.0 * (cpuSeconds (RUSAGE_THREAD) - messageStart) / wall;
            audioPercent = 100.0 * (audio.countedSeconds() - audioFirst) / wall;
            decodesAtRest = PictureStore::getInstance()->getTotalDecodeCount() - decodesBefore;
            wakeUps = (contextSwitches() - switchesStart) / wall;

            if (editor != nullptr)
                editor->removeFromDesktop();

            editor.reset();
        }

        processor.releaseResources();
        state.counters["processCpuPercent"] = processPercent;
        state.counters["audioThreadCpuPercent"] = audioPercent;
        state.counters["messageThreadCpuPercent"] = messagePercent;
        state.counters["editorCpuPercent"] = processPercent - audioPercent;
        state.counters["wakeUpsPerSecond"] = wakeUps;
        state.counters["firstCycleEditorCpuPercent"] = firstCyclePercent;
        state.counters["decodesAtRest"] = decodesAtRest;
    }

    constexpr float silence = -1000.0f;

    // clang-format off
    void atRestDarkFull (benchmark::State& s)       { atRest (s, 1, false, silence); }
    void atRestDarkCompact (benchmark::State& s)    { atRest (s, 1, true, silence); }
    void atRestBrightFull (benchmark::State& s)     { atRest (s, 2, false, silence); }
    void atRestBrightCompact (benchmark::State& s)  { atRest (s, 2, true, silence); }
    void atRestDarkFullTone (benchmark::State& s)   { atRest (s, 1, false, -12.0f); }
    void atRestBrightFullTone (benchmark::State& s) { atRest (s, 2, false, -12.0f); }
    void atRestEmptyWindow (benchmark::State& s)    { atRest (s, 1, false, silence, Window::empty); }
    void atRestNoWindow (benchmark::State& s)       { atRest (s, 1, false, silence, Window::none); }
    void atRestDarkFull2x (benchmark::State& s)     { atRest (s, 1, false, silence, Window::editor, 2.0f); }
    void atRestBrightFull2x (benchmark::State& s)   { atRest (s, 2, false, silence, Window::editor, 2.0f); }
    void atRestDarkFullLarge (benchmark::State& s)  { atRest (s, 1, false, silence, Window::editor, 1.0f, 2304); }
    // clang-format on
}

BENCHMARK (atRestDarkFull)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (atRestDarkCompact)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (atRestBrightFull)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (atRestBrightCompact)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (atRestDarkFullTone)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (atRestBrightFullTone)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (atRestEmptyWindow)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (atRestNoWindow)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (atRestDarkFull2x)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (atRestBrightFull2x)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (atRestDarkFullLarge)->Unit (benchmark::kMillisecond)->Iterations (1);
