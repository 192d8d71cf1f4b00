/*
 * Measures the preset browser against a large library of hard-linked presets. One Library, built
 * on first use and shared by every benchmark, writes the processor's state once as a preset and
 * links it under many names. Each benchmark then opens an MPresetManager over that processor
 * through OpenBrowser and times one of these: selecting a folder, stepping through presets,
 * painting the tree, sitting idle, or sorting names. Pending messages are drained with pumpPending
 * outside the timed parts, so work queued by one step does not land in the next step's time.
 */
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "BenchHome.h"
#include "browser/MPresetManager.h"
#include "presets/PresetFormat.h"
#include "presets/PresetListing.h"
#include "processor/PluginProcessor.h"

#include <sys/resource.h>
#include <unistd.h>

namespace juce
{
    // The loops here treat a false result as an empty queue, which is how pumpPending knows to
    // stop and the idle loop knows to sleep.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The preset browser over a large library, in a home folder of its own: a
// folder of 10,000 presets and ten folders of 3,000 each (hard links to one
// real preset, so the library costs no disk). Selecting the big folder and
// painting the list, one arrow step inside it, one paint of the tree with the
// ten folders open, and the process's CPU while the open browser sits idle.
namespace
{
    struct Library
    {
        Library()
        {
            // Switched first, so the processor built next sees the bench's home rather than the
            // user's.
            home = benchhome::useOwnHome ("tarnwell-browser-bench-home");

            processor = std::make_unique<PluginProcessor>();
            const auto presets = processor->presetsFolder;
            presets.createDirectory();

            juce::MemoryBlock state;
            // The processor's current state is written once, outside the folders filled below, as
            // the one real file that every library entry links to.
            processor->getStateInformation (state);
            const auto original = home.getChildFile ("original" + Globals::PresetExtention);
            original.replaceWithData (state.getData(), state.getSize());

            // 10,000 links here and 3,000 in each of ten folders make 40,000 entries; Small holds
            // a single copied preset to switch away to.
            fill (presets.getChildFile ("Big"), 10000);

            for (int i = 0; i < 10; ++i)
                fill (presets.getChildFile ("Library " + juce::String (i)), 3000);

            presets.getChildFile ("Small").createDirectory();
            original.copyFileTo (presets.getChildFile ("Small/Only" + Globals::PresetExtention));
        }

        ~Library()
        {
            // The processor goes before its home is deleted. gui, declared first, is destroyed
            // last, so the framework stays up through both.
            processor.reset();
            home.deleteRecursively();
        }

        void fill (const juce::File& folder, int count) const
        {
            folder.createDirectory();
            // Each filled folder also gets an empty Inner subfolder, so it holds a child folder as
            // well as presets.
            folder.getChildFile ("Inner").createDirectory();
            const auto source = home.getChildFile ("original" + Globals::PresetExtention).getFullPathName();

            // Names that tie without regard to case, digit runs and dots, in no order.
            for (int i = 0; i < count; ++i)
            {
                // Scatters the index over the range: for count 10000, i = 1 gives n = 7919, and
                // 7919 % 3 == 2 names it Lead.7919; n = 3 would give pad 3, and n = 4 Pad 4.
                const auto n = (i * 7919) % count;
                const auto name = juce::String (n % 3 == 0 ? "pad " : (n % 3 == 1 ? "Pad " : "Lead.")) + juce::String (n);
                ::link (source.toRawUTF8(), folder.getChildFile (name + Globals::PresetExtention).getFullPathName().toRawUTF8());
            }
        }

        juce::ScopedJuceInitialiser_GUI gui;
        juce::File home;
        std::unique_ptr<PluginProcessor> processor;
    };

    Library& library()
    {
        // Built on the first call and kept until exit, so every benchmark shares one library and
        // the links are made once.
        static Library l;
        return l;
    }

    void pumpPending()
    {
        // Dispatches until the queue is empty; the cap of 100,000 ends the loop even if messages
        // keep posting more.
        for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    MTreeViewItem* itemNamed (MPresetManager& browser, const juce::String& name)
    {
        // Searches only the root's direct children by folder name and returns nullptr when none
        // matches, so callers rely on the names Library created.
        for (int i = 0; i < browser.presetsRootItem->getNumSubItems(); ++i)
            if (auto* item = browser.presetsRootItem->getSubItem (i); item->folder.getFileName() == name)
                return item;

        return nullptr;
    }

    struct OpenBrowser
    {
        OpenBrowser() : browser (*library().processor)
        {
            // Gives the browser a size so its list and tree can lay out, then lets its queued
            // startup messages run before any timing.
            browser.setBounds (0, 0, 962, 600);
            pumpPending();
        }

        // Drained in the destructor body, while the browser member still exists, so messages it
        // posted run against a live object.
        ~OpenBrowser() { pumpPending(); }

        MPresetManager browser;
    };

    double cpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        // User plus system time of every thread in the process, in seconds.
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
               + 1.0e-6 * ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec);
    }

    void PresetBrowserSelectFolderOf10000 (benchmark::State& state)
    {
        OpenBrowser open;
        auto& browser = open.browser;

        for (auto _ : state)
        {
            // Selecting Small first makes the timed selection of Big a real change in each
            // iteration; the work this queues is drained untimed.
            state.PauseTiming();
            itemNamed (browser, "Small")->setSelected (true, true);
            pumpPending();
            state.ResumeTiming();

            itemNamed (browser, "Big")->setSelected (true, true);
            // The snapshot paints the list, so the timed part includes drawing the rows of the
            // newly selected folder.
            browser.presetList.createComponentSnapshot (browser.presetList.getLocalBounds());
        }

        state.counters["rows"] = browser.listModel.getNumRows();
    }

    void PresetBrowserArrowStepIn10000 (benchmark::State& state)
    {
        OpenBrowser open;
        auto& browser = open.browser;
        itemNamed (browser, "Big")->setSelected (true, true);
        // Starts from the middle of the 10,000 presets, so steps in either direction stay well
        // inside the list.
        browser.loadPresetIntoProcessor (browser.listModel.presetFiles[5000]);
        bool forward = true;

        for (auto _ : state)
        {
            browser.buttonClicked (forward ? &browser.nextButton : &browser.previousButton);
            browser.presetList.createComponentSnapshot (browser.presetList.getLocalBounds());
            // Alternating next and previous keeps the current preset near index 5000 for every
            // iteration.
            forward = ! forward;

            state.PauseTiming();
            pumpPending();
            state.ResumeTiming();
        }
    }

    void PresetBrowserTreePaintTenFoldersOf3000 (benchmark::State& state)
    {
        OpenBrowser open;
        auto& browser = open.browser;
        // The image is made once at the tree's size; each iteration paints the whole tree into it
        // through a fresh Graphics.
        juce::Image image (juce::Image::ARGB, browser.tree.getWidth(), browser.tree.getHeight(), true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            browser.tree.paintEntireComponent (g, false);
        }

        state.counters["rows"] = browser.presetsRootItem->getNumRows();
    }

    // Two seconds of the message loop, with only what the host would run.
    double cpuPercentOverTwoSeconds()
    {
        const auto cpuStart = cpuSeconds();
        const auto start = juce::Time::getMillisecondCounterHiRes();

        // Sleeping 10 ms when nothing is pending keeps the loop from spinning, so the figure is
        // mostly the CPU that the queued work costs.
        while (juce::Time::getMillisecondCounterHiRes() < start + 2000.0)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (10);

        // Process CPU seconds over wall seconds: 0.05 s of CPU over 2.0 s reads 2.5 percent. With
        // several busy threads it can pass 100.
        return 100.0 * (cpuSeconds() - cpuStart) / ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    }

    // The same idle loop without and with the open browser, alternating, so that
    // the loop's own cost and the machine's load show apart from the browser's.
    void PresetBrowserOpenAtRest (benchmark::State& state)
    {
        double closed = 0.0, open = 0.0;

        for (auto _ : state)
        {
            // The closed run comes first in each iteration. The browser below is destroyed at the
            // iteration's end, so the next closed run sees none.
            closed += cpuPercentOverTwoSeconds();

            OpenBrowser browser;
            // Shown, with the big folder selected, so the idle figure covers whatever a visible
            // browser on 10,000 rows keeps doing.
            browser.browser.setVisible (true);
            itemNamed (browser.browser, "Big")->setSelected (true, true);
            pumpPending();
            open += cpuPercentOverTwoSeconds();
        }

        state.counters["cpuPercentClosed"] = closed / (double) state.iterations();
        state.counters["cpuPercentOpen"] = open / (double) state.iterations();
    }

    // The list's sort as it was (two names built per comparison, n - 1 full
    // passes) against the fast form, on the same 2,000 names, alternating.
    void PresetBrowserSortOldVersusNew (benchmark::State& state)
    {
        juce::Array<juce::File> files;

        for (int i = 0; i < 2000; ++i)
            files.add (juce::File ("/p/" + juce::String (i % 2 == 0 ? "pad " : "Pad ") + juce::String ((i * 7919) % 2000) + ".R46Preset"));

        double oldMs = 0.0, newMs = 0.0;

        for (auto _ : state)
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            auto sorted = files;

            // n - 1 full passes of adjacent swaps: for 2,000 names, that is 1,999 passes of 1,999
            // comparisons, each building two names.
            for (int pass = 0; pass < sorted.size() - 1; ++pass)
                for (int j = 1; j < sorted.size(); ++j)
                    if (sorted.getReference (j - 1).getFileNameWithoutExtension().compareIgnoreCase (sorted.getReference (j).getFileNameWithoutExtension()) >= 0)
                        sorted.swap (j - 1, j);

            oldMs += juce::Time::getMillisecondCounterHiRes() - start;

            start = juce::Time::getMillisecondCounterHiRes();
            const auto fast = PresetListing::sortedByName (files);
            newMs += juce::Time::getMillisecondCounterHiRes() - start;

            // Both orders must match element for element; a difference marks the run as failed
            // instead of reporting its times.
            if (fast != sorted)
                state.SkipWithError ("the orders differ");
        }

        // Per-iteration averages in milliseconds, timed by hand because both sorts share each
        // iteration.
        state.counters["oldMs"] = oldMs / (double) state.iterations();
        state.counters["newMs"] = newMs / (double) state.iterations();
    }
}

// Fixed iteration counts bound the runs; the idle benchmark alone takes about four seconds per
// iteration, two closed and two open.
BENCHMARK (PresetBrowserSelectFolderOf10000)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (PresetBrowserArrowStepIn10000)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (PresetBrowserTreePaintTenFoldersOf3000)->Unit (benchmark::kMillisecond)->Iterations (50);
BENCHMARK (PresetBrowserOpenAtRest)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (PresetBrowserSortOldVersusNew)->Unit (benchmark::kMillisecond)->Iterations (2);
