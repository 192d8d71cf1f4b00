#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "AudioThread.h"
#include "EditorWindows.h"
#include "MessageLoop.h"
#include "editor/PluginEditor.h"
#include "look/PictureStore.h"
#include "look/PictureStoreSeam.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessStatus.h"

#include <sys/resource.h>

#include <atomic>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

// What open editors cost while nothing changes: one process, each editor in a
// window of its own on the display (run it under xvfb-run), an audio thread
// feeding the processors 512-sample blocks in real time. Counted from the end
// of the first paint: the first 13 s (the stars' first cycle of 12 s, their
// frames made ahead of need) and then 10 s at rest, each as the process's CPU
// time over wall time in percent of one core, less the audio thread's own
// CPU time: what is left is the editor's (the message thread, the framework's
// timer thread and the picture worker). Beside it the message thread's share,
// the process's wake-ups per second (context switches of all its threads), the
// pictures decoded at rest, the longest slice of the message thread (one
// dispatch of the run loop: a timer callback, a repaint, an X event) in wall
// and in CPU time with the number longer than 8 ms, the time from the open to
// the end of the first paint, and resident memory above the process before the
// editors opened.
//
// Every theme and layout at a host's content scale of 1 and 2, at the design
// size and enlarged to 2304 pixels wide (90 % of a 2560 x 1440 screen); the
// dark and bright full layouts with a 1 kHz tone at -12 dBFS (meters moving),
// an empty window, the processor with no window, and eight dark editors at 2x
// in one process (one audio thread for all eight, as a host's).
//
//   xvfb-run -a -s "-screen 0 2560x1440x24" build/bench/tarnwell_bench --benchmark_filter=atRest
namespace
{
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

    // A window with nothing in it: what the framework's window costs by itself
    // (it redraws on a display-rate timer whether or not anything changed).
    class EmptyWindow : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    // Painted last over an editor: tells when the window's first paint has ended.
    class PaintProbe : public juce::Component
    {
    public:
        PaintProbe()
        {
            setInterceptsMouseClicks (false, false);
            setBounds (0, 0, 1, 1);
        }

        void paint (juce::Graphics&) override { painted = true; }
        bool painted = false;
    };

    enum class Window
    {
        editor,
        empty,
        none
    };

    struct Case
    {
        int theme = 1; // 1 dark, 2 bright
        bool compact = false;
        float toneDb = -1000.0f;
        Window shown = Window::editor;
        float hostScale = 1.0f;
        int pixelWidth = 0; // 0: the design size
        int editors = 1;
    };

    // How long the first cycle of the stars is counted, and then the rest.
    constexpr double firstCycleSeconds = 13.0, restSeconds = 10.0;

    struct Share
    {
        void start (const benchaudio::AudioThread& audio)
        {
            wall = juce::Time::getMillisecondCounterHiRes();
            process = benchaudio::cpuSeconds (RUSAGE_SELF);
            message = benchaudio::cpuSeconds (RUSAGE_THREAD);
            audioCpu = audio.countedSeconds();
        }

        // Percent of one core: the process, the audio thread, the message thread.
        std::array<double, 3> end (const benchaudio::AudioThread& audio) const
        {
            const auto seconds = 1.0e-3 * (juce::Time::getMillisecondCounterHiRes() - wall);
            return { 100.0 * (benchaudio::cpuSeconds (RUSAGE_SELF) - process) / seconds,
                     100.0 * (audio.countedSeconds() - audioCpu) / seconds,
                     100.0 * (benchaudio::cpuSeconds (RUSAGE_THREAD) - message) / seconds };
        }

        double wall = 0, process = 0, message = 0, audioCpu = 0;
    };

    std::unique_ptr<juce::Component> openWindow (const Case& c, PluginProcessor& processor, PaintProbe& probe)
    {
        std::unique_ptr<juce::Component> window;

        if (c.shown == Window::empty)
        {
            window = std::make_unique<EmptyWindow>();
            window->setSize (962, 411);
        }
        else if (c.shown == Window::editor)
        {
            auto* editor = processor.createEditor();
            window.reset (editor);

            // As a host asks for a content scale, and as it enlarges the window.
            if (c.hostScale != 1.0f)
                editor->setScaleFactor (c.hostScale);

            if (c.pixelWidth > 0)
            {
                const auto width = (double) c.pixelWidth / c.hostScale;
                editor->setSize ((int) width, (int) (width * (c.compact ? 281.0 : 411.0) / 962.0));
            }
        }

        if (window != nullptr)
        {
            window->addAndMakeVisible (probe);
            editorwindows::showInWindow (*window);
        }

        return window;
    }

    void atRest (benchmark::State& state, Case c)
    {
        editorwindows::environment ("tarnwell-editor-home");

        std::vector<std::unique_ptr<PluginProcessor>> processors;

        for (int i = 0; i < c.editors; ++i)
            editorwindows::prepare (*processors.emplace_back (std::make_unique<PluginProcessor>()), c.theme, c.compact);

        const auto toneGain = c.toneDb > -200.0f ? juce::Decibels::decibelsToGain (c.toneDb) : 0.0f;
        std::array<double, 3> first {}, rest {};
        double wakeUps = 0.0, rssAbove = 0.0, openMs = 0.0;
        int decodesAtRest = 0;
        MessageLoop firstLoop, restLoop;

        for (auto _ : state)
        {
            benchaudio::AudioThread audio (processors, toneGain);
            MessageLoop loop;
            loop.runFor (1.0); // the processors' first blocks and their timers
            const auto rssBefore = testutil::statusMegabytes ("VmRSS:");

            std::vector<std::unique_ptr<PaintProbe>> probes;
            std::vector<std::unique_ptr<juce::Component>> windows;

            const auto openStart = juce::Time::getMillisecondCounterHiRes();

            for (auto& processor : processors)
                if (auto window = openWindow (c, *processor, *probes.emplace_back (std::make_unique<PaintProbe>())))
                    windows.push_back (std::move (window));

            // Until every window's first paint has ended (within a few seconds).
            const auto allPainted = [&] {
                for (size_t i = 0; i < windows.size(); ++i)
                    if (! probes[i]->painted)
                        return false;

                return true;
            };
            loop.runFor (5.0, allPainted);
            openMs = juce::Time::getMillisecondCounterHiRes() - openStart;

            audio.startCounting();
            Share share;
            share.start (audio);
            firstLoop.reset();
            firstLoop.runFor (firstCycleSeconds);
            first = share.end (audio);
            const auto decodesBefore = PictureStoreSeam::totalDecodes();

            share.start (audio);
            const auto switchesStart = contextSwitches();
            restLoop.reset();
            restLoop.runFor (restSeconds);
            rest = share.end (audio);
            wakeUps = (contextSwitches() - switchesStart) / restSeconds;
            decodesAtRest = PictureStoreSeam::totalDecodes() - decodesBefore;
            rssAbove = testutil::statusMegabytes ("VmRSS:") - rssBefore;

            for (auto& window : windows)
                window->removeFromDesktop();

            windows.clear();
        }

        for (auto& processor : processors)
            processor->releaseResources();

        state.counters["processCpuPercent"] = rest[0];
        state.counters["audioThreadCpuPercent"] = rest[1];
        state.counters["messageThreadCpuPercent"] = rest[2];
        state.counters["editorCpuPercent"] = rest[0] - rest[1];
        state.counters["firstCycleEditorCpuPercent"] = first[0] - first[1];
        state.counters["wakeUpsPerSecond"] = wakeUps;
        state.counters["decodesAtRest"] = decodesAtRest;
        state.counters["openToFirstPaintMs"] = openMs;
        state.counters["longestSliceMs"] = juce::jmax (firstLoop.longestWallMs, restLoop.longestWallMs);
        state.counters["longestSliceCpuMs"] = juce::jmax (firstLoop.longestCpuMs, restLoop.longestCpuMs);
        state.counters["longestSliceAtRestMs"] = restLoop.longestWallMs;
        state.counters["longestSliceAtRestCpuMs"] = restLoop.longestCpuMs;
        state.counters["slicesOver8ms"] = firstLoop.longWall + restLoop.longWall;
        state.counters["slicesOver8msCpu"] = firstLoop.longCpu + restLoop.longCpu;
        state.counters["rssAboveMB"] = rssAbove;
    }

    constexpr float silence = -1000.0f;
    constexpr int largeWidth = 2304;

    void registerCases()
    {
        const auto add = [] (juce::String name, Case c) {
            benchmark::RegisterBenchmark (("atRest" + name).toRawUTF8(), [c] (benchmark::State& s) { atRest (s, c); })
                ->Unit (benchmark::kMillisecond)
                ->Iterations (1);
        };

        for (auto theme : { 1, 2 })
            for (auto compact : { false, true })
                for (auto scale : { 1.0f, 2.0f })
                    for (auto width : { 0, largeWidth })
                        add (juce::String (theme == 1 ? "Dark" : "Bright") + (compact ? "Compact" : "Full") + "/"
                                 + juce::String ((int) scale) + "x/" + (width == 0 ? "design" : "large"),
                             { theme, compact, silence, Window::editor, scale, width });

        add ("DarkFullTone", { 1, false, -12.0f });
        add ("BrightFullTone", { 2, false, -12.0f });
        add ("EmptyWindow", { 1, false, silence, Window::empty });
        add ("NoWindow", { 1, false, silence, Window::none });
        add ("EightDark2x", { 1, false, silence, Window::editor, 2.0f, 0, 8 });
    }

    const bool registered = (registerCases(), true);
}
