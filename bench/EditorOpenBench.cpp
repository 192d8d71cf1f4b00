#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "BenchHome.h"
#include "editor/ExtraComponent.h"
#include "look/FilmStrip.h"
#include "look/PictureStore.h"
#include "look/PictureStoreSeam.h"
#include "editor/PluginEditor.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"
#include "support/ProcessStatus.h"

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Opening the editor on a prepared processor, as a host does, in each theme and
// layout at display scale 1 and 2: milliseconds until the first paint of the
// whole window has ended, cold (nothing cached: every frame shown is decoded
// during that paint) and warm (another instance's editor with the same look is
// open, so the frames are in the shared cache); the first round's cold figure
// on its own, which is a fresh process's first open when the case runs alone:
//
//   build/bench/tarnwell_bench --benchmark_filter='^openDarkFull/2x'
//
// Whether that paint was whole: it found every picture it drew, and it equals,
// pixel for pixel, a paint of the same editor once everything has settled
// (the stars' frames all made, every pending message handled; the stars put
// back at the frame of the first paint). Resident memory above the process
// before the open, with the editor open, after a theme switch and after the
// close, with the peak.
namespace
{
    struct Environment
    {
        Environment()
        {
            benchhome::useOwnHome ("tarnwell-bench-home");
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

    // Starts a new peak: VmHWM then counts from the resident memory of now.
    void resetPeak()
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    void pumpPending()
    {
        const auto end = juce::Time::getMillisecondCounter() + 200;

        while (juce::dispatchNextMessageOnSystemQueue (true) && juce::Time::getMillisecondCounter() < end)
        {
        }
    }

    struct Processor
    {
        Processor (int themeOption, bool compact)
        {
            processor.setPlayConfigDetails (2, 2, 44100.0, 512);
            processor.prepareToPlay (44100.0, 512);
            PluginProcessorSeam::setEXTRAState (processor, themeOption, Globals::pThemeOpt, Globals::pEXTRATree);
            PluginProcessorSeam::setEXTRAState (processor, compact ? 2 : 1, Globals::pEasyBtn, Globals::pEXTRATree);
        }

        PluginProcessor processor;
    };

    double processCpuMs()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return 1.0e3 * ((double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec)
               + 1.0e-3 * ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec);
    }

    struct Open
    {
        double ms = 0, cpuMs = 0;
        bool whole = false;
        juce::Image picture;
    };

    Open openAndPaint (PluginProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor, float scale)
    {
        const auto missesBefore = PictureStoreSeam::misses();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = processCpuMs();
        editor.reset (processor.createEditor());
        auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        return { juce::Time::getMillisecondCounterHiRes() - start, processCpuMs() - cpuStart,
                 PictureStoreSeam::misses() == missesBefore, picture };
    }

    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return a.getWidth() * a.getHeight();

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
        int count = 0;

        for (int y = 0; y < da.height; ++y)
            for (int x = 0; x < da.width; ++x)
                count += da.getPixelColour (x, y) != db.getPixelColour (x, y) ? 1 : 0;

        return count;
    }

    // The same editor painted again once everything has settled, the stars
    // at the frame the first paint showed: what arrived late differs.
    int lateArrivals (juce::AudioProcessorEditor& editor, const juce::Image& first, float scale)
    {
        auto& stars = dynamic_cast<PluginEditor&> (editor).getPanel().extraComponent;
        const auto progress = stars.progress;

        if (auto* frames = stars.getFrames())
            frames->waitUntilComplete (10000);

        for (int i = 0; i < 5; ++i)
            pumpPending();

        stars.progress = progress;
        return differingPixels (first, editor.createComponentSnapshot (editor.getLocalBounds(), true, scale));
    }

    void openEditor (benchmark::State& state, int themeOption, bool compact, float scale)
    {
        environment();

        Processor first (themeOption, compact), second (themeOption, compact);
        Open cold, warm;
        double firstRoundCold = -1, firstRoundColdCpu = 0;
        int late = 0;
        double rssBefore = 0, rssOpen = 0, rssWarm = 0, rssSwitch = 0, rssClosed = 0, peak = 0;

        for (auto _ : state)
        {
            pumpPending();
            rssBefore = testutil::statusMegabytes ("VmRSS:");
            resetPeak();

            std::unique_ptr<juce::AudioProcessorEditor> editor, other;
            cold = openAndPaint (first.processor, editor, scale);
            rssOpen = testutil::statusMegabytes ("VmRSS:");

            if (firstRoundCold < 0)
            {
                firstRoundCold = cold.ms;
                firstRoundColdCpu = cold.cpuMs;
            }

            warm = openAndPaint (second.processor, other, scale);
            rssWarm = testutil::statusMegabytes ("VmRSS:");
            other.reset();
            pumpPending();
            late = lateArrivals (*editor, cold.picture, scale);

            // The other theme, chosen from the menu and painted, then back.
            auto& window = dynamic_cast<PluginEditor&> (*editor);
            window.windowMenuHandler (themeOption == 1 ? PluginEditor::themeBrightId : PluginEditor::themeDarkId);
            editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
            pumpPending();
            rssSwitch = testutil::statusMegabytes ("VmRSS:");
            window.windowMenuHandler (themeOption == 1 ? PluginEditor::themeDarkId : PluginEditor::themeBrightId);

            editor.reset();
            pumpPending();
            rssClosed = testutil::statusMegabytes ("VmRSS:");
            peak = testutil::statusMegabytes ("VmHWM:");
        }

        state.counters["coldFirstPaintMs"] = cold.ms;
        state.counters["warmFirstPaintMs"] = warm.ms;
        state.counters["firstRoundColdMs"] = firstRoundCold;
        state.counters["firstRoundColdCpuMs"] = firstRoundColdCpu;
        state.counters["coldFirstPaintCpuMs"] = cold.cpuMs;
        state.counters["firstPaintWhole"] = cold.whole && warm.whole && late == 0 ? 1 : 0;
        state.counters["pixelsArrivedLater"] = late;
        state.counters["rssBeforeMB"] = rssBefore;
        state.counters["rssOpenAboveMB"] = rssOpen - rssBefore;
        state.counters["rssTwoEditorsAboveMB"] = rssWarm - rssBefore;
        state.counters["rssAfterSwitchAboveMB"] = rssSwitch - rssBefore;
        state.counters["rssClosedAboveMB"] = rssClosed - rssBefore;
        state.counters["hwmAboveMB"] = peak - rssBefore;
    }

    // clang-format off
    void openDarkFull (benchmark::State& s, float scale)      { openEditor (s, 1, false, scale); }
    void openDarkCompact (benchmark::State& s, float scale)   { openEditor (s, 1, true, scale); }
    void openBrightFull (benchmark::State& s, float scale)    { openEditor (s, 2, false, scale); }
    // clang-format on
    void openBrightCompact (benchmark::State& s, float scale) { openEditor (s, 2, true, scale); }
}

BENCHMARK_CAPTURE (openDarkFull, 1x, 1.0f)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (openDarkCompact, 1x, 1.0f)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (openBrightFull, 1x, 1.0f)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (openBrightCompact, 1x, 1.0f)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (openDarkFull, 2x, 2.0f)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (openDarkCompact, 2x, 2.0f)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (openBrightFull, 2x, 2.0f)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (openBrightCompact, 2x, 2.0f)->Unit (benchmark::kMillisecond)->Iterations (3);
