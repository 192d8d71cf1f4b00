#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <stdlib.h>
#include <string>

#include "TestEnvironment.h"

namespace
{
    // Every test process gets a home of its own, set before any JUCE object
    // exists, so nothing a test does can reach the real user or system folders.
    std::string makeTemporaryHome()
    {
        // A second process that a test starts shares the test's home.
        if (const char* shared = std::getenv (testenv::sharedHomeVariable); shared != nullptr && *shared != 0)
        {
            testenv::realHome() = shared;
            testenv::temporaryHome() = shared;
            return {};
        }

        char pattern[] = "/tmp/tarnwell-test-XXXXXX";
        const char* dir = mkdtemp (pattern);

        if (dir == nullptr)
            std::abort();

        const std::string home (dir);
        testenv::realHome() = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_DATA_HOME", (home + "/share").c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        // What is installed on the machine (user guides under /usr/share) stays out.
        setenv ("XDG_DATA_DIRS", (home + "/system-share").c_str(), 1);
        testenv::temporaryHome() = home;
        return home;
    }
}

int main (int argc, char** argv)
{
    const auto home = makeTemporaryHome();
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }

    if (! home.empty())
        juce::File (home).deleteRecursively();

    return result;
}
