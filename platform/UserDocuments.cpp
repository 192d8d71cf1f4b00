#include "platform/UserDocuments.h"

namespace platform
{
    juce::File userDocumentsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }
}
