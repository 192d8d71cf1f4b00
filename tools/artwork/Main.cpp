/*
 * Command-line entry for the artwork generator. With a single folder argument it paints each
 * distinct inventory picture on a small thread pool and writes both a PNG and a frame pack.
 * --icons writes one PNG per app-icon size, and --contact-sheet passes two folders to
 * ContactSheet::render. Every output goes through writeFile, which writes a ".part" sibling and
 * then moves it over the target. The exit code is 0 on success, 1 on any failure and 2 for a wrong
 * argument list.
 */
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include "AppIcon.h"
#include "ArtPainter.h"
#include "ContactSheet.h"
#include "resources/ArtworkInventory.h"
#include "resources/FramePack.h"

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
    // Written next to the target and moved into place, so that an interrupted
    // build never leaves a truncated picture behind.
    template <typename Write>
    bool writeFile (const juce::File& file, Write&& write)
    {
        const auto temporary = file.getSiblingFile (file.getFileName() + ".part");
        // A JUCE FileOutputStream opened on an existing file writes at its end, so a leftover
        // .part from an interrupted run must be removed first.
        temporary.deleteFile();

        {
            // The inner scope closes and flushes the stream before the move below.
            juce::FileOutputStream out (temporary);

            if (! out.openedOk() || ! write (out))
                return false;
        }

        // If the move fails, false is returned and the .part file stays.
        return temporary.moveFileTo (file);
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        return writeFile (file, [&] (juce::OutputStream& out) { return juce::PNGImageFormat().writeImageToStream (image, out); });
    }

    // What the product embeds: the frames of a strip, each decodable alone; an
    // animation, whose frames differ little, as its first frame and the steps.
    bool writeFramePack (const artwork::ImageEntry& item, const juce::Image& image, const juce::File& file)
    {
        // Animations are stored as a first frame plus steps; every other strip stores frames that
        // decode on their own.
        const auto pack = item.picture == artwork::Picture::animation ? FramePack::encodeSteps (image, item.frames)
                                                                      : FramePack::encode (image, item.frames);
        // An empty pack counts as a failure, and no file is created for it.
        return ! pack.isEmpty() && writeFile (file, [&] (juce::OutputStream& out) { return out.write (pack.getData(), pack.getSize()); });
    }

    int generate (const juce::File& folder)
    {
        if (! folder.createDirectory())
        {
            std::cerr << "cannot create " << folder.getFullPathName() << "\n";
            return 1;
        }

        const auto& items = artwork::ArtworkInventory::all();
        std::atomic<size_t> next { 0 };
        std::atomic<int> failures { 0 };

        // The largest pictures first, so that the threads finish together.
        std::vector<const artwork::ImageEntry*> order;

        // Entries with a non-zero sameAs are not painted here.
        for (auto& s : items)
            if (s.sameAs == 0)
                order.push_back (&s);

        // Sorts by area, largest first; the casts to long keep the product from overflowing int,
        // and the stable sort keeps inventory order among equal sizes.
        std::stable_sort (order.begin(), order.end(), [] (auto* a, auto* b) { return (long) a->width * a->height > (long) b->width * b->height; });

        const auto work = [&] {
            // The atomic post-increment hands each index to exactly one thread, and a thread stops
            // once its index passes the end.
            for (auto i = next++; i < order.size(); i = next++)
            {
                const auto& item = *order[i];
                const auto image = ArtPainter::paint (item);
                const auto file = folder.getChildFile (juce::String::formatted (artwork::ArtworkInventory::fileNameFormat(), item.number));

                // A picture must have the inventory's exact size. Because of short-circuiting, the
                // frame pack is written only after the PNG succeeds; it takes the PNG's name with
                // a .frames extension.
                if (! image.isValid() || image.getWidth() != item.width || image.getHeight() != item.height
                    || ! writePng (image, file)
                    || ! writeFramePack (item, image, file.withFileExtension ("frames")))
                {
                    std::cerr << "failed to draw picture " << item.number << "\n";
                    // Failures are counted rather than stopping the run, so one bad picture does
                    // not keep the others from being written.
                    ++failures;
                }
            }
        };

        // hardware_concurrency may report 0; the clamp still gives between 1 and 4 threads.
        const auto threads = (int) juce::jlimit (1u, 4u, std::thread::hardware_concurrency());
        std::vector<std::thread> pool;

        for (int t = 0; t < threads; ++t)
            pool.emplace_back (work);

        for (auto& t : pool)
            t.join();

        return failures == 0 ? 0 : 1;
    }

    // The desktop's icons, one file per size: <folder>/<size>.png.
    int generateIcons (const juce::File& folder)
    {
        if (! folder.createDirectory())
        {
            std::cerr << "cannot create " << folder.getFullPathName() << "\n";
            return 1;
        }

        // Unlike generate, the first icon that fails ends the run.
        for (auto size : AppIcon::sizes())
        {
            if (! writePng (AppIcon::paint (size), folder.getChildFile (juce::String (size) + ".png")))
            {
                std::cerr << "failed to draw the icon at " << size << "\n";
                return 1;
            }
        }

        return 0;
    }
}

int main (int argc, char* argv[])
{
    // The framework's fonts and caches are torn down with it at exit.
    const juce::ScopedJuceInitialiser_GUI framework;

    // Relative arguments are resolved against the current working directory.
    const auto fileArgument = [&] (int i) { return juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]); };

    if (argc == 4 && juce::String (argv[1]) == "--contact-sheet")
        return ContactSheet::render (fileArgument (2), fileArgument (3)) ? 0 : 1;

    if (argc == 3 && juce::String (argv[1]) == "--icons")
        return generateIcons (fileArgument (2));

    if (argc == 2)
        return generate (fileArgument (1));

    std::cerr << "usage: tarnwell-artwork <output folder>\n"
                 "       tarnwell-artwork --contact-sheet <png folder> <output folder>\n"
                 "       tarnwell-artwork --icons <output folder>\n";
    return 2;
}
