#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/FilmStrip.h"
#include "editor/PictureStore.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Opening the editor on a prepared processor, as a host does, in each theme and
// layout: milliseconds until the first paint of the whole window has ended and
// until every picture it shows has arrived (heavy strips come from the picture
// store's worker), and the resident memory after opening, after a theme switch
// and after closing. Pictures nobody holds are let go after each close, so every
// open decodes what it shows.
namespace
{
    struct Home
    {
        Home()
        {
            // A home of its own: the processor writes its Default preset there.
            const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("tarnwell-bench-home", "", false);
            home.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        }
    };

    void useOwnHome()
    {
        static Home home;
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

    void pumpWhile (const std::function<bool()>& busy, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (busy() && juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    void pumpPending()
    {
        pumpWhile ([] { return juce::dispatchNextMessageOnSystemQueue (true); }, 200);
    }

    void openEditor (benchmark::State& state, int themeOption, bool compact)
    {
        useOwnHome();

        // The framework is shut down before this returns, never from a static
        // destructor after main: by then statics that its shutdown still uses
        // may already be gone.
        juce::ScopedJuceInitialiser_GUI gui;

        PluginProcessor processor;
        processor.setPlayConfigDetails (2, 2, 44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        processor.setEXTRAState (themeOption, Globals::pThemeOpt, Globals::pEXTRATree);
        processor.setEXTRAState (compact ? 2 : 1, Globals::pEasyBtn, Globals::pEXTRATree);

        double firstPaint = 0, allPictures = 0, rssOpen = 0, rssSwitch = 0, rssClosed = 0;

        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            auto shown = editor->createComponentSnapshot (editor->getLocalBounds());
            firstPaint = juce::Time::getMillisecondCounterHiRes() - start;

            pumpWhile ([] { return PictureStore::getInstance()->hasPendingDecodes(); });
            shown = editor->createComponentSnapshot (editor->getLocalBounds());
            allPictures = juce::Time::getMillisecondCounterHiRes() - start;
            rssOpen = statusMegabytes ("VmRSS:");

            // The other theme, chosen from the menu, then painted with all its pictures.
            auto& window = dynamic_cast<PluginEditor&> (*editor);
            window.windowMenuHandler (themeOption == 1 ? PluginEditor::themeBrightId : PluginEditor::themeDarkId);
            shown = editor->createComponentSnapshot (editor->getLocalBounds());
            pumpWhile ([] { return PictureStore::getInstance()->hasPendingDecodes(); });
            shown = editor->createComponentSnapshot (editor->getLocalBounds());
            rssSwitch = statusMegabytes ("VmRSS:");
            window.windowMenuHandler (themeOption == 1 ? PluginEditor::themeDarkId : PluginEditor::themeBrightId);

            shown = {};
            editor.reset();
            pumpPending();
            FilmStrip::releaseUnused();
            rssClosed = statusMegabytes ("VmRSS:");
        }

        state.counters["firstPaintMs"] = firstPaint;
        state.counters["allPicturesMs"] = allPictures;
        state.counters["rssOpenMB"] = rssOpen;
        state.counters["rssAfterSwitchMB"] = rssSwitch;
        state.counters["rssClosedMB"] = rssClosed;
        state.counters["hwmMB"] = statusMegabytes ("VmHWM:");
    }

    void openDarkFull (benchmark::State& s)      { openEditor (s, 1, false); }
    void openDarkCompact (benchmark::State& s)   { openEditor (s, 1, true); }
    void openBrightFull (benchmark::State& s)    { openEditor (s, 2, false); }
    void openBrightCompact (benchmark::State& s) { openEditor (s, 2, true); }
}

BENCHMARK (openDarkFull)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (openDarkCompact)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (openBrightFull)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (openBrightCompact)->Unit (benchmark::kMillisecond)->Iterations (3);
