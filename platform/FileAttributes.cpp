/*
 * Reports hidden status by asking juce::File for the given file.
 */
#include "platform/FileAttributes.h"

namespace platform
{
    bool isHidden (const juce::File& file)
    {
        return file.isHidden();
    }
}
