#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <stdlib.h>
#include <string>

// The loaded plug-ins write their presets under the user's data folder: give
// this process a fresh home of its own before anything is loaded.
int main (int argc, char** argv)
{
    char pattern[] = "/tmp/tarnwell-host-XXXXXX";
    const char* dir = mkdtemp (pattern);

    if (dir == nullptr)
        return 1;

    const std::string home (dir);
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/share").c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    unsetenv ("LV2_PATH");

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
