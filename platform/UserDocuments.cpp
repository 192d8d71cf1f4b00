/*
 * Chooses the documents folder: on Linux and BSD from the XDG user-dirs setting, elsewhere from
 * the framework's special location.
 */
#include "platform/UserDocuments.h"

#include "platform/UserFolders.h"

namespace platform
{
    juce::File userDocumentsFolder()
    {
#if JUCE_LINUX || JUCE_BSD
        return xdgUserFolder ("XDG_DOCUMENTS_DIR", "Documents");
#else
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#endif
    }
}
