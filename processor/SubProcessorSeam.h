#pragma once

#include "processor/SubProcessor.h"

/** What only tests read of a section: whether its last block took the first
    section's follower levels, which by design changes no sample it makes. */
class SubProcessorSeam
{
public:
    static bool tookDetectorLevels (const SubProcessor& section) noexcept { return section.borrowedLastBlock; }

private:
    SubProcessorSeam() = delete;
};
