#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "BenchHome.h"
#include "MessageLoop.h"
#include "editor/PluginEditor.h"
#include "look/PictureStore.h"
#include "look/ScreenPresence.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"

#include <algorithm>
#include <vector>

// What one paint of the editor costs in the message thread, painted as the
// framework's window on Linux paints: into a pixel buffer of the window's
// pixel size, the display scale as a transform, clipped to the areas asked
// for. "whole" is a paint of the whole window (a window uncovered, or shown
// again); "whole again" one that follows it while the window is seen (the
// panel then keeps its picture a while); "stars" is the mean of the stars'
// 60 steps, each clipped to the tiles that step changes (the dark theme's
// cost at rest). Thread CPU time, so other work on the machine does not
// stretch it; the median of the rounds.
//
//   build/bench/tarnwell_bench --benchmark_filter=paint
namespace
{
    struct Environment
    {
        Environment()
        {
            benchhome::useOwnHome ("tarnwell-paint-home");
        }

        juce::ScopedJuceInitialiser_GUI gui;
    };

    Environment& environment()
    {
        static auto* e = new Environment();
        return *e;
    }

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    }

    // As the framework's window paints a list of areas (in window points).
    void paintAreas (juce::Component& window, juce::Image& pixels, float scale, const juce::RectangleList<int>& areas)
    {
        juce::RectangleList<int> physical;

        for (auto a : areas)
            physical.add ((a.toFloat() * scale).getSmallestIntegerContainer().getIntersection (pixels.getBounds()));

        for (auto a : physical)
            pixels.clear (a);

        juce::LowLevelGraphicsSoftwareRenderer context (pixels, {}, physical);
        context.addTransform (juce::AffineTransform::scale (scale));
        juce::Graphics g (context);
        window.paintEntireComponent (g, true);
    }

    void paintCosts (benchmark::State& state, int themeOption, float scale, int width)
    {
        environment();

        PluginProcessor processor;
        processor.setPlayConfigDetails (2, 2, 44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        PluginProcessorSeam::setEXTRAState (processor, themeOption, Globals::pThemeOpt, Globals::pEXTRATree);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& window = dynamic_cast<PluginEditor&> (*editor);

        if (width > 0)
            window.setSize (width, width * window.getHeight() / window.getWidth());

        const auto pixelBounds = (window.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
        juce::Image pixels (juce::Image::ARGB, pixelBounds.getWidth(), pixelBounds.getHeight(), true);
        const juce::RectangleList<int> whole (window.getLocalBounds());
        paintAreas (window, pixels, scale, whole);

        auto& stars = window.getPanel().extraComponent;
        const auto* frames = stars.getFrames();

        if (frames != nullptr)
            frames->waitUntilComplete (60000);

        // Where each step of the stars asks to be painted again, in window points.
        std::vector<juce::RectangleList<int>> steps;
        const auto origin = window.getLocalPoint (&stars, juce::Point<int>());

        if (frames != nullptr && frames->isComplete())
        {
            juce::Image canvas;
            int shown = -1;
            juce::RectangleList<int> changed;
            frames->bringTo (canvas, shown, 0, changed);

            for (int f = 1; f <= frames->getNumFrames(); ++f)
            {
                changed.clear();
                frames->bringTo (canvas, shown, f % frames->getNumFrames(), changed);
                juce::RectangleList<int> areas;

                for (auto a : changed)
                    areas.add (a.toFloat().transformedBy (juce::AffineTransform::scale (1.0f / scale)).getSmallestIntegerContainer().expanded (1));

                steps.push_back (areas);
            }
        }

        std::vector<double> wholeMs, starMs;
        double stepPixels = 0;

        for (auto _ : state)
        {
            auto start = MessageLoop::threadCpuMs();
            paintAreas (window, pixels, scale, whole);
            wholeMs.push_back (MessageLoop::threadCpuMs() - start);

            if (! steps.empty())
            {
                start = MessageLoop::threadCpuMs();

                for (auto& areas : steps)
                {
                    // As the stars ask: each area repainted, then the window paints them.
                    for (auto a : areas)
                        stars.repaint (a);

                    auto inWindow = areas;
                    inWindow.offsetAll (origin);
                    paintAreas (window, pixels, scale, inWindow);
                }

                starMs.push_back ((MessageLoop::threadCpuMs() - start) / (double) steps.size());
            }
        }

        double rectangles = 0;

        // A window seen keeps its panel's picture a while after a whole paint:
        // the whole paints that follow copy it.
        std::vector<double> keptMs;
        ScreenPresence::setAnswerForTesting ([] (const juce::Component&) { return true; });
        paintAreas (window, pixels, scale, whole);

        for (int i = 0; i < 7; ++i)
        {
            const auto start = MessageLoop::threadCpuMs();
            paintAreas (window, pixels, scale, whole);
            keptMs.push_back (MessageLoop::threadCpuMs() - start);
        }

        ScreenPresence::setAnswerForTesting ({});
        state.counters["wholeAgainMs"] = median (keptMs);

        for (auto& areas : steps)
        {
            juce::RectangleList<int> list (areas);
            rectangles += list.getNumRectangles();
            list.consolidate();

            for (auto a : list)
                stepPixels += (double) a.getWidth() * a.getHeight() * scale * scale;
        }

        state.counters["wholeMs"] = median (wholeMs);
        state.counters["starStepMs"] = median (starMs);
        state.counters["starStepKilopixels"] = steps.empty() ? 0.0 : stepPixels / (double) steps.size() / 1000.0;
        state.counters["starStepRectangles"] = steps.empty() ? 0.0 : rectangles / (double) steps.size();
        state.counters["windowWidth"] = window.getWidth();
    }

    void registerCases()
    {
        for (auto theme : { 1, 2 })
            for (auto scale : { 1.0f, 2.0f })
                for (auto large : { false, true })
                {
                    const auto name = juce::String ("paint") + (theme == 1 ? "Dark" : "Bright") + "/" + juce::String ((int) scale) + "x/" + (large ? "large" : "design");
                    // 90 % of a 2560-pixel screen, in points.
                    const auto width = large ? (int) (2304.0f / scale) : 0;
                    benchmark::RegisterBenchmark (name.toRawUTF8(), [=] (benchmark::State& s) { paintCosts (s, theme, scale, width); })
                        ->Unit (benchmark::kMillisecond)
                        ->Iterations (7);
                }
    }

    const bool registered = (registerCases(), true);
}
