#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "BenchHome.h"
#include "browser/MPresetManager.h"
#include "presets/PresetFormat.h"
#include "presets/StateBlob.h"
#include "presets/StateEnvelope.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// What hostile or merely large preset folders cost: creating an instance over
// 1 and over 10,000 presets at the top level, and over none and 50,000 in
// sub-folders (each home made and maintained
// once before timing; the upkeep then runs on the file worker beside it), refusing 1 MiB hostile presets of several kinds, and
// opening the browser over seven folders that all link to one another.
namespace
{
    void pumpPending()
    {
        for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    juce::File homeWithPresets (int count)
    {
        const auto home = benchhome::useOwnHome ("tarnwell-hostile-bench-home");
        juce::ScopedJuceInitialiser_GUI gui;
        auto processor = std::make_unique<PluginProcessor>();
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        const auto presets = processor->presetsFolder;
        processor.reset();

        for (int i = 1; i < count; ++i)
            presets.getChildFile ("Preset " + juce::String ((i * 7919) % count) + Globals::PresetExtention)
                .replaceWithData (state.getData(), state.getSize());

        // The first start brings every file's entries in line; later ones find them so.
        PluginProcessor settle;
        return home;
    }

    // Creation alone: a host keeps the instance, so closing it (which waits
    // for the upkeep's file in hand) is left out of the time.
    void timeCreations (benchmark::State& state)
    {
        for (auto _ : state)
        {
            auto processor = std::make_unique<PluginProcessor>();
            benchmark::DoNotOptimize (PluginProcessorSeam::presetFiles (*processor).size());

            state.PauseTiming();
            processor.reset();
            state.ResumeTiming();
        }
    }

    void HostileInstanceCreationOverTopLevelPresets (benchmark::State& state)
    {
        const auto count = (int) state.range (0);
        const auto home = homeWithPresets (count);
        juce::ScopedJuceInitialiser_GUI gui;

        timeCreations (state);

        state.counters["presets"] = count;
        home.deleteRecursively();
    }

    // Instance creation over an empty preset folder and over 50,000 presets in
    // sub-folders (500 folders of 100): the sub-folders are left to the file
    // worker, so both should cost the same on the creating thread.
    void HostileInstanceCreationOverPresetsInSubFolders (benchmark::State& state)
    {
        const auto count = (int) state.range (0);
        const auto home = homeWithPresets (1);

        {
            juce::ScopedJuceInitialiser_GUI gui;
            PluginProcessor first;
            const auto presets = first.presetsFolder;

            for (int i = 0; i < count; ++i)
                presets.getChildFile ("Bank " + juce::String (i / 100)).getChildFile ("Preset " + juce::String (i) + Globals::PresetExtention).replaceWithText ("x");
        }

        juce::ScopedJuceInitialiser_GUI gui;

        timeCreations (state);

        state.counters["presets in sub-folders"] = count;
        home.deleteRecursively();
    }

    juce::MemoryBlock envelope (const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size() + 1);
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    std::string repeated (const std::string& part, size_t bytes)
    {
        std::string result;

        while (result.size() < bytes)
            result += part;

        return result;
    }

    // 1 MiB each: one long attribute, deep nesting, white space before text
    // at the very end, elements past the count limit, and the largest tree
    // within the limits under a foreign root (parsed whole, then refused).
    std::string hostileText (int kind)
    {
        constexpr size_t mib = 1 << 20;

        switch (kind)
        {
            case 0:
                return "<R46><PARAM id=\"x\" value=\"" + std::string (mib, '7') + "\"/></R46>";
            case 1:
                return "<R46>" + repeated ("<a>", mib) + "</R46>";
            case 2:
                return "<R46>" + std::string (mib, ' ') + "text</R46>";
            case 3:
                return "<R46>" + repeated ("<EXTRA id=\"a\" value=\"1\"/>", mib) + "</R46>";
            default:
            {
                // The largest tree within the bounds, under a root that is not ours.
                std::string text = "<X>";

                for (int e = 0; e < 1999; ++e)
                {
                    text += "<E";

                    for (int a = 0; a < 2; ++a)
                        text += " a" + std::to_string (e * 2 + a) + "=\"" + std::string (250, 'v') + "\"";

                    text += "/>";
                }

                return text + "</X>";
            }
        }
    }

    void HostileRefuse1MiBPreset (benchmark::State& state)
    {
        const auto home = benchhome::useOwnHome ("tarnwell-hostile-bench-refuse");
        const auto file = home.getChildFile ("hostile" + Globals::PresetExtention);
        const auto bytes = envelope (hostileText ((int) state.range (0)));
        file.replaceWithData (bytes.getData(), bytes.getSize());

        for (auto _ : state)
            if (auto xml = StateBlob::parseFile (file); xml != nullptr && StateBlob::hasStateRoot (*xml))
                state.SkipWithError ("a hostile preset was accepted");

        state.counters["bytes"] = (double) bytes.getSize();
        home.deleteRecursively();
    }

    void HostileBrowserOpenOverSevenLinkedFolders (benchmark::State& state)
    {
        const auto home = benchhome::useOwnHome ("tarnwell-hostile-bench-links");
        juce::ScopedJuceInitialiser_GUI gui;
        PluginProcessor processor;
        const auto presets = processor.presetsFolder;
        const juce::StringArray names { "F1", "F2", "F3", "F4", "F5", "F6", "F7" };

        for (const auto& name : names)
            presets.getChildFile (name).createDirectory();

        for (const auto& from : names)
        {
            for (const auto& to : names)
                if (from != to)
                    presets.getChildFile (to).createSymbolicLink (presets.getChildFile (from + "/to " + to), true);

            presets.createSymbolicLink (presets.getChildFile (from + "/to root"), true);
        }

        int rows = 0;

        for (auto _ : state)
        {
            MPresetManager browser (processor);
            browser.setBounds (0, 0, 962, 600);
            pumpPending();
            rows = browser.presetsRootItem->getNumRows();
        }

        state.counters["rows"] = rows;
        home.deleteRecursively();
    }
}

BENCHMARK (HostileInstanceCreationOverTopLevelPresets)->Arg (1)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (HostileInstanceCreationOverPresetsInSubFolders)->Arg (0)->Arg (50000)->Arg (0)->Arg (50000)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (HostileRefuse1MiBPreset)->DenseRange (0, 4)->Unit (benchmark::kMillisecond);
BENCHMARK (HostileBrowserOpenOverSevenLinkedFolders)->Unit (benchmark::kMillisecond)->Iterations (10);
