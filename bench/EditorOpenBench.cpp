#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "BenchHome.h"
#include "look/FilmStrip.h"
#include "look/PictureStore.h"
#include "editor/PluginEditor.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"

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
// open, so the frames are in the shared cache); whether that paint found every
// picture it drew; and resident memory above the process before the open, with
// the editor open, after a theme switch and after the close, with the peak.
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

    double statusMegabytes (const char* key)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind (key, 0) == 0)
                return std::atof (line.c_str() + std::strlen (key)) / 1024.0;

        return 0.0;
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
            processor.setEXTRAState (themeOption, Globals::pThemeOpt, Globals::pEXTRATree);
            processor.setEXTRAState (compact ? 2 : 1, Globals::pEasyBtn, Globals::pEXTRATree);
        }

        PluginProcessor processor;
    };

    struct Open
    {
        double ms = 0;
        bool whole = false;
    };

    Open openAndPaint (PluginProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor, float scale)
    {
        auto* store = PictureStore::getInstance();
        const auto missesBefore = store->getMissCount();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        editor.reset (processor.createEditor());
        editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        return { juce::Time::getMillisecondCounterHiRes() - start, store->getMissCount() == missesBefore };
    }

    void openEditor (benchmark::State& state, int themeOption, bool compact, float scale)
    {
        environment();

        Processor first (themeOption, compact), second (themeOption, compact);
        Open cold, warm;
        double rssBefore = 0, rssOpen = 0, rssWarm = 0, rssSwitch = 0, rssClosed = 0, peak = 0;

        for (auto _ : state)
        {
            pumpPending();
            rssBefore = statusMegabytes ("VmRSS:");
            resetPeak();

            std::unique_ptr<juce::AudioProcessorEditor> editor, other;
            cold = openAndPaint (first.processor, editor, scale);
            rssOpen = statusMegabytes ("VmRSS:");

            warm = openAndPaint (second.processor, other, scale);
            rssWarm = statusMegabytes ("VmRSS:");
            other.reset();
            pumpPending();

            // The other theme, chosen from the menu and painted, then back.
            auto& window = dynamic_cast<PluginEditor&> (*editor);
            window.windowMenuHandler (themeOption == 1 ? PluginEditor::themeBrightId : PluginEditor::themeDarkId);
            editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
            pumpPending();
            rssSwitch = statusMegabytes ("VmRSS:");
            window.windowMenuHandler (themeOption == 1 ? PluginEditor::themeDarkId : PluginEditor::themeBrightId);

            editor.reset();
            pumpPending();
            rssClosed = statusMegabytes ("VmRSS:");
            peak = statusMegabytes ("VmHWM:");
        }

        state.counters["coldFirstPaintMs"] = cold.ms;
        state.counters["warmFirstPaintMs"] = warm.ms;
        state.counters["firstPaintWhole"] = cold.whole && warm.whole ? 1 : 0;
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
