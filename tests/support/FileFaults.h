#pragma once

#include "platform/FileOperations.h"

#include <set>

namespace testenv
{
    /** Makes the chosen file steps fail while it lives: tests run as root, where
        the disk refuses nothing. */
    struct FileFaults
    {
        explicit FileFaults (std::set<platform::FileStep> stepsToFail) : steps (std::move (stepsToFail))
        {
            platform::setFileFaultForTesting ([this] (platform::FileStep step, const juce::File&) { return steps.count (step) > 0; });
        }

        /** Any rule of the test's own: the n-th removal, one item's rename, ... */
        explicit FileFaults (platform::FileFaultFunction rule)
        {
            platform::setFileFaultForTesting (std::move (rule));
        }

        ~FileFaults() { platform::setFileFaultForTesting ({}); }

        std::set<platform::FileStep> steps;

        FileFaults (const FileFaults&) = delete;
        FileFaults& operator= (const FileFaults&) = delete;
    };
}
