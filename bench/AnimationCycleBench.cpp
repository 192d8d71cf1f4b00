#include <benchmark/benchmark.h>

#include "look/FilmStrip.h"
#include "look/PictureStore.h"
#include "look/PictureStoreSeam.h"
#include "resources/ArtworkInventory.h"

// How long the picture worker takes to make every frame of the stars and the
// step back to the first, at the pixel sizes the editor shows them: the work
// spread over the animation's first cycle on screen.
namespace
{
    void animationFirstCycle (benchmark::State& state, int width, int height)
    {
        // Never destroyed: the framework's statics are gone before ours at exit.
        static auto* framework = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (framework);

        auto* store = PictureStore::getInstance();
        const auto number = FilmStrip::numberFor (artwork::Picture::animation, 0);
        const auto* item = artwork::ArtworkInventory::find (number);

        if (item == nullptr)
        {
            state.SkipWithError ("no animation in the inventory");
            return;
        }

        store->hold (number);

        // Every frame and the step back, made from nothing; false when they are not.
        const auto makeOneCycle = [&] {
            auto frames = store->animation (number, item->frames, { width, height }, 0);

            if (frames == nullptr || ! frames->waitUntilComplete (120000))
                return false;

            state.counters["keptMB"] = (double) frames->getBytes() / (1024.0 * 1024.0);
            frames.reset();

            while (PictureStoreSeam::animationCount() > 0)
                juce::Thread::sleep (1);

            return true;
        };

        // The first cycle in the process also pays for what the framework and
        // the PNG library set up once; the timed ones show the steady cost.
        const auto coldStart = juce::Time::getMillisecondCounterHiRes();
        const auto madeCold = makeOneCycle();
        state.counters["firstInProcessMs"] = juce::Time::getMillisecondCounterHiRes() - coldStart;

        for (auto _ : state)
        {
            if (! madeCold || ! makeOneCycle())
            {
                state.SkipWithError ("the frames were not made");
                break;
            }
        }

        store->letGo (number);
    }
}

// The sizes of the rest bench's windows: the design size at 1x and 2x, and a
// window 2304 pixels wide (at either scale).
BENCHMARK_CAPTURE (animationFirstCycle, 1x_design, 957, 265)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
BENCHMARK_CAPTURE (animationFirstCycle, 2x_design, 1914, 530)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
BENCHMARK_CAPTURE (animationFirstCycle, 2304px, 2292, 634)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
