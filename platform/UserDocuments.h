#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** The user's own documents folder: where a save dialog starts when nothing
        better is known. */
    juce::File userDocumentsFolder();
}
