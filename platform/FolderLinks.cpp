#include "platform/FolderLinks.h"

#if ! JUCE_WINDOWS
 #include <climits>
 #include <cstdlib>
#endif

namespace platform
{
    juce::File resolvedLocation (const juce::File& folder)
    {
        if (folder.getFullPathName().isEmpty())
            return folder;

       #if JUCE_WINDOWS
        return folder;
       #else
        char buffer[PATH_MAX + 1] = {};

        if (realpath (folder.getFullPathName().toRawUTF8(), buffer) == nullptr)
            return folder;

        return juce::File (juce::CharPointer_UTF8 (buffer));
       #endif
    }
}
