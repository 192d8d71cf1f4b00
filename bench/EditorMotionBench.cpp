#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "AudioThread.h"
#include "EditorWindows.h"
#include "MessageLoop.h"
#include "editor/PluginEditor.h"
#include "look/LookChange.h"
#include "look/PanelPicture.h"
#include "look/PictureStore.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"
#include "support/ProcessStatus.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// What a user does with the editor's window, measured from outside the
// editor: one dark editor in a window of its own (run it under xvfb-run), an
// audio thread feeding the processor in real time, at a host's content scale
// of 1 and 2.
//
// - resize: a live drag from the design size to 2304 pixels wide and back,
//   20 steps 100 ms apart, then 10 s of rest;
// - theme: the theme switch clicked to bright and back to dark, 1.5 s each;
// - layout: the layout switch clicked to compact and back to full, 1.5 s each.
//
// Reported: the longest slice of the message thread (one dispatch of the run
// loop) in wall and CPU time with the number over 16 ms and the pages first
// touched in the longest by CPU (the framework paints a window grown larger
// into a fresh shared-memory picture of its size); how long messages
// posted from another thread every 5 ms waited for the message thread (the
// longest and the median): what a host's own messages or a click would wait;
// resident memory above the figure before the first step, at the widest and
// 10 s after the last step, with the picture store's bytes; for the switches
// the time from the click to the new look's being whole (every picture of it
// made, LookChange no longer pending).
//
//   xvfb-run -a -s "-screen 0 2560x1440x24" build/bench/tarnwell_bench --benchmark_filter=motion
namespace
{
    // Posts a message every 5 ms from a thread of its own and notes how long
    // each waited before the message thread delivered it.
    class MessageWaits
    {
    public:
        MessageWaits()
            : thread ([this] { run(); })
        {
        }

        ~MessageWaits()
        {
            running = false;
            thread.join();
        }

        void reset()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            waits.clear();
        }

        double longest()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return waits.empty() ? 0.0 : *std::max_element (waits.begin(), waits.end());
        }

        double median()
        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (waits.empty())
                return 0.0;

            auto sorted = waits;
            std::nth_element (sorted.begin(), sorted.begin() + (long) sorted.size() / 2, sorted.end());
            return sorted[sorted.size() / 2];
        }

    private:
        void run()
        {
            while (running)
            {
                const auto posted = juce::Time::getMillisecondCounterHiRes();
                auto token = alive;

                juce::MessageManager::callAsync ([this, posted, token] {
                    if (! *token)
                        return;

                    const std::lock_guard<std::mutex> lock (mutex);
                    waits.push_back (juce::Time::getMillisecondCounterHiRes() - posted);
                });

                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }

            *alive = false;
        }

        std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
        std::atomic<bool> running { true };
        std::mutex mutex;
        std::vector<double> waits;
        std::thread thread;
    };

    enum class Motion
    {
        resize,
        bareResize,
        theme,
        layout
    };

    // What any window of the framework costs when dragged larger: an opaque
    // component that only fills itself with one colour, resized the same way
    // as the editor. Each step that grows it has the framework paint into a
    // fresh window image of the new size, whatever is drawn.
    class BareWindow : public juce::Component
    {
    public:
        BareWindow()
        {
            setOpaque (true);
            setSize (962, 411);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
    };

    constexpr int largeWidth = 2304;

    struct Figures
    {
        MessageLoop loop;
        double waitLongest = 0.0, waitMedian = 0.0;

        void add (MessageLoop& l, MessageWaits& w)
        {
            loop.longestWallMs = juce::jmax (loop.longestWallMs, l.longestWallMs);
            if (l.longestCpuMs > loop.longestCpuMs)
            {
                loop.longestCpuMs = l.longestCpuMs;
                loop.faultsInLongestCpu = l.faultsInLongestCpu;
            }

            loop.longWall += l.longWall;
            loop.longCpu += l.longCpu;
            waitLongest = juce::jmax (waitLongest, w.longest());
            waitMedian = juce::jmax (waitMedian, w.median());
        }
    };

    void motion (benchmark::State& state, Motion what, float scale)
    {
        editorwindows::environment ("tarnwell-editor-home");

        std::vector<std::unique_ptr<PluginProcessor>> processors;
        auto& processor = *processors.emplace_back (std::make_unique<PluginProcessor>());
        editorwindows::prepare (processor, 3, false); // the theme follows the switch
        PluginProcessorSeam::setEXTRAState (processor, 1, Globals::pThemeBtn, Globals::pEXTRATree); // off: dark

        Figures figures;
        double rssBefore = 0.0, rssWidest = 0.0, rssAfter = 0.0, storeWidest = 0.0, storeAfter = 0.0, wholeMs = 0.0;

        for (auto _ : state)
        {
            benchaudio::AudioThread audio (processors, 0.25f);
            MessageLoop loop;
            loop.runFor (1.0);

            std::unique_ptr<PluginEditor> editor;
            std::unique_ptr<juce::Component> window;

            if (what == Motion::bareResize)
            {
                window = std::make_unique<BareWindow>();

                if (scale != 1.0f)
                    window->setTransform (juce::AffineTransform::scale (scale));
            }
            else
            {
                editor.reset (dynamic_cast<PluginEditor*> (processor.createEditor()));

                if (scale != 1.0f)
                    editor->setScaleFactor (scale);
            }

            auto& shown = editor != nullptr ? static_cast<juce::Component&> (*editor) : *window;
            editorwindows::showInWindow (shown);

            // The first paint and the stars' first cycle made ahead.
            loop.runFor (4.0);
            rssBefore = testutil::statusMegabytes ("VmRSS:");

            MessageWaits waits;
            MessageLoop measured;
            measured.reset (16.0);
            waits.reset();

            if (what == Motion::resize || what == Motion::bareResize)
            {
                const auto from = 962.0, to = (double) largeWidth / scale;
                const auto height = [] (double w) { return (int) (w * 411.0 / 962.0); };

                for (int step = 1; step <= 20; ++step)
                {
                    const auto along = step <= 10 ? step / 10.0 : (20 - step) / 10.0;
                    const auto width = from + (to - from) * along;
                    // Inside the loop, as a window manager's resize arrives:
                    // laying the controls out at the new size is part of the step.
                    juce::MessageManager::callAsync ([&shown, width, height] { shown.setSize ((int) width, height (width)); });

                    if (std::getenv ("TARNWELL_BENCH_LONG_SLICES") != nullptr)
                        std::fprintf (stderr, "step %d to %d px posted, %.3f s after the count began\n", step, (int) width,
                                      (juce::Time::getMillisecondCounterHiRes() - measured.origin) / 1000.0);

                    measured.runFor (0.1);

                    if (step == 10)
                    {
                        rssWidest = testutil::statusMegabytes ("VmRSS:");
                        storeWidest = (double) PictureStore::getInstance()->bytesInUse() / (1024.0 * 1024.0);
                    }
                }

                figures.add (measured, waits);
                loop.runFor (10.0);
                rssAfter = testutil::statusMegabytes ("VmRSS:");
                storeAfter = (double) PictureStore::getInstance()->bytesInUse() / (1024.0 * 1024.0);
            }
            else
            {
                auto& button = what == Motion::theme ? editor->mainPanel.themeBtn : editor->mainPanel.easyBtn;

                for (int click = 0; click < 2; ++click)
                {
                    // The click is a message of its own, as a mouse click is: its
                    // work counts as a slice of the message thread.
                    const auto start = juce::Time::getMillisecondCounterHiRes();
                    bool clicked = false;
                    juce::MessageManager::callAsync ([&button, &clicked] {
                        button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
                        clicked = true;
                    });
                    // A layout switch shows its new look as the fade lightens.
                    auto& overlay = editor->mainPanel.transitionComponent;
                    const auto darkening = [&overlay] {
                        return overlay.isTimerRunning (TransitionComponent::fadeInTimer) || overlay.isTimerRunning (TransitionComponent::holdTimer);
                    };
                    // Shown once the panel has painted it, not when its pictures are made.
                    const auto composing = [&editor] {
                        auto* kept = dynamic_cast<PanelPicture*> (editor->mainPanel.getCachedComponentImage());
                        return kept != nullptr && kept->isComposing();
                    };
                    measured.runFor (1.5, [&clicked, &darkening, &composing] { return clicked && ! darkening() && ! LookChange::isPending() && ! composing(); });
                    const auto took = juce::Time::getMillisecondCounterHiRes() - start;
                    wholeMs = juce::jmax (wholeMs, took);

                    if (std::getenv ("TARNWELL_BENCH_LONG_SLICES") != nullptr)
                        std::fprintf (stderr, "click %d: new look whole after %.1f ms\n", click, took);

                    measured.runFor (1.5);
                }

                figures.add (measured, waits);
            }

            shown.removeFromDesktop();
            editor.reset();
            window.reset();
            loop.runFor (0.5);
        }

        processor.releaseResources();

        state.counters["longestSliceMs"] = figures.loop.longestWallMs;
        state.counters["longestSliceCpuMs"] = figures.loop.longestCpuMs;
        state.counters["pageFaultsInLongestCpu"] = (double) figures.loop.faultsInLongestCpu;
        state.counters["slicesOver16ms"] = figures.loop.longWall;
        state.counters["slicesOver16msCpu"] = figures.loop.longCpu;
        state.counters["messageWaitLongestMs"] = figures.waitLongest;
        state.counters["messageWaitMedianMs"] = figures.waitMedian;
        state.counters["rssBeforeMB"] = rssBefore;

        if (what == Motion::resize || what == Motion::bareResize)
        {
            state.counters["rssWidestAboveMB"] = rssWidest - rssBefore;
            state.counters["rssAfter10sAboveMB"] = rssAfter - rssBefore;
            state.counters["storeWidestMB"] = storeWidest;
            state.counters["storeAfter10sMB"] = storeAfter;
        }
        else
        {
            state.counters["toWholeNewLookMs"] = wholeMs;
        }
    }

    void registerCases()
    {
        const std::pair<const char*, Motion> motions[] { { "Resize", Motion::resize }, { "ResizeBare", Motion::bareResize }, { "Theme", Motion::theme }, { "Layout", Motion::layout } };

        for (auto [name, what] : motions)
            for (auto scale : { 1.0f, 2.0f })
                benchmark::RegisterBenchmark ((juce::String ("motion") + name + "/" + juce::String ((int) scale) + "x").toRawUTF8(),
                                              [what = what, scale] (benchmark::State& s) { motion (s, what, scale); })
                    ->Unit (benchmark::kMillisecond)
                    ->Iterations (1);
    }

    const bool registered = (registerCases(), true);
}
