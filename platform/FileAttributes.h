#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** True when the file manager would hide this folder or file. */
    bool isHidden (const juce::File& file);
}
