#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

#include "resources/ArtworkInventory.h"
#include "resources/ImageRegistry.h"

// Decoding cost of the pictures an editor in the full layout can load in one
// theme (the theme's own pictures and the shared ones, without the compact
// layout's), every frame of each, straight from the embedded frame packs.
// Pictures that share pixels are decoded once, as the picture store does; an
// animation stored as steps is decoded as its player does: the first frame,
// then each step.
namespace
{
    bool compactOnly (artwork::Picture p)
    {
        using P = artwork::Picture;
        return p == P::backgroundCompact || p == P::txInCompact || p == P::txInCompactDetent
               || p == P::makeupCompact || p == P::makeupCompactDetent || p == P::scHpfCompact
               || p == P::scHpfCompactDetent || p == P::mixCompact || p == P::mixCompactDetent;
    }

    void decodeFullLayoutSet (benchmark::State& state, artwork::Theme theme)
    {
        std::vector<const artwork::ImageEntry*> pictures;

        for (auto& item : artwork::ArtworkInventory::all())
        {
            const auto inTheme = item.theme == theme || (item.theme == artwork::Theme::shared);

            const auto source = item.sameAs != 0 ? item.sameAs : item.number;

            if (inTheme && ! compactOnly (item.picture)
                && std::none_of (pictures.begin(), pictures.end(), [source] (auto* p) { return p->number == source; }))
                pictures.push_back (artwork::ArtworkInventory::find (source));
        }

        double decodedBytes = 0.0;

        for (auto _ : state)
        {
            decodedBytes = 0.0;

            for (auto* item : pictures)
            {
                const auto steps = ImageRegistry::hasSteps (item->number);

                for (int index = 0; index < item->frames; ++index)
                {
                    auto image = steps && index > 0 ? ImageRegistry::decodeStep (item->number, index).pixels
                                                    : ImageRegistry::decodeFrame (item->number, index);

                    if (! image.isValid())
                        continue;

                    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
                    decodedBytes += (double) pixels.lineStride * pixels.height;
                    benchmark::DoNotOptimize (image);
                }
            }
        }

        state.counters["pictures"] = (double) pictures.size();
        state.counters["decodedMB"] = decodedBytes / (1024.0 * 1024.0);
    }

    void darkFullLayoutSet (benchmark::State& state) { decodeFullLayoutSet (state, artwork::Theme::dark); }
    void brightFullLayoutSet (benchmark::State& state) { decodeFullLayoutSet (state, artwork::Theme::bright); }
}

BENCHMARK (darkFullLayoutSet)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (brightFullLayoutSet)->Unit (benchmark::kMillisecond)->Iterations (3);
