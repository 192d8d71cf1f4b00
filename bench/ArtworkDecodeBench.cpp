#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

#include "resources/ArtworkInventory.h"
#include "resources/ImageRegistry.h"

// Decoding cost of the pictures an editor in the full layout can load in one
// theme (the theme's own pictures and the shared ones, without the compact
// layout's), straight from the embedded PNG data and bypassing the image cache.
// Pictures that share pixels are decoded once, as the cache does.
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
        std::vector<std::pair<const void*, int>> pictures;

        for (auto& item : artwork::ArtworkInventory::all())
        {
            const auto inTheme = item.theme == theme || (item.theme == artwork::Theme::shared);
            int size = 0;
            const auto* data = ImageRegistry::getData (item.number, size);

            if (inTheme && ! compactOnly (item.picture)
                && std::find (pictures.begin(), pictures.end(), std::make_pair (data, size)) == pictures.end())
                pictures.emplace_back (data, size);
        }

        double decodedBytes = 0.0;

        for (auto _ : state)
        {
            decodedBytes = 0.0;

            for (auto [data, size] : pictures)
            {
                auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
                decodedBytes += (double) pixels.lineStride * pixels.height;
                benchmark::DoNotOptimize (image);
            }
        }

        state.counters["pictures"] = (double) pictures.size();
        state.counters["decodedMB"] = decodedBytes / (1024.0 * 1024.0);
    }

    void darkFullLayoutSet (benchmark::State& state)   { decodeFullLayoutSet (state, artwork::Theme::dark); }
    void brightFullLayoutSet (benchmark::State& state) { decodeFullLayoutSet (state, artwork::Theme::bright); }
}

BENCHMARK (darkFullLayoutSet)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (brightFullLayoutSet)->Unit (benchmark::kMillisecond)->Iterations (3);
