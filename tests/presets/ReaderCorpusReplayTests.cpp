/*
 * Replays every saved fuzz input through the entry function its fuzz target calls, so both the
 * seed corpus and the inputs that once failed run as ordinary unit tests. For each target name,
 * replay walks the corpus and crashes folders, passes each file's bytes to the entry, expects true
 * and times the call. At the end it prints the count and the slowest file.
 */
#include <gtest/gtest.h>

#include "FuzzEntries.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace
{
    using Entry = std::function<bool (const uint8_t*, size_t)>;

    // Every seed and every input that once failed, through the fuzz target's
    // own entry; the slowest one is printed, as the fuzzer's time limit only
    // counts whole seconds.
    void replay (const juce::String& target, const Entry& entry)
    {
        // The target's inputs sit in corpus/<target> and crashes/<target> beneath this folder.
        const juce::File fuzz (TARNWELL_FUZZ_DIR);
        int replayed = 0;
        double slowestMs = 0;
        juce::String slowest;

        // The total checked after the loop catches a target with no inputs in either folder.
        for (const auto* kind : { "corpus", "crashes" })
        {
            for (const auto& item : juce::RangedDirectoryIterator (fuzz.getChildFile (kind).getChildFile (target), false, "*", juce::File::findFiles))
            {
                juce::MemoryBlock bytes;
                // The ASSERT stops the whole replay at the first file that cannot be read.
                ASSERT_TRUE (item.getFile().loadFileAsData (bytes)) << item.getFile().getFullPathName();

                const auto started = juce::Time::getMillisecondCounterHiRes();
                // A false result is recorded with the file's path, and the loop goes on to the
                // next input.
                EXPECT_TRUE (entry (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize()))
                    << item.getFile().getFullPathName();
                const auto took = juce::Time::getMillisecondCounterHiRes() - started;

                // took is in milliseconds from the high-resolution counter, so differences below a
                // second still decide which input is the slowest.
                if (took > slowestMs)
                {
                    slowestMs = took;
                    slowest = item.getFile().getFileName();
                }

                ++replayed;
            }
        }

        EXPECT_GT (replayed, 0) << "no corpus for " << target;
        std::cout << "replayed " << replayed << " inputs of " << target << "; slowest " << slowest
                  << " in " << slowestMs << " ms" << std::endl;
    }
}

TEST (ReaderCorpusReplay, StateEnvelopeAndXml)
{
    replay ("state", fuzzentries::stateBytes);
}

TEST (ReaderCorpusReplay, SettingsFile)
{
    replay ("settings", fuzzentries::settingsBytes);
}

TEST (ReaderCorpusReplay, FileNames)
{
    replay ("names", fuzzentries::nameBytes);
}
