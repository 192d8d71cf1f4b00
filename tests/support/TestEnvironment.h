#pragma once

#include <string>

namespace testenv
{
    // Set for a second process of the test binary that a test starts: the
    // home folder the starting test already uses.
    inline constexpr const char* sharedHomeVariable = "TARNWELL_TEST_SHARED_HOME";

    // The HOME the process was started with, kept so a test can check that the
    // suite never wrote there.
    inline std::string& realHome()
    {
        static std::string value;
        return value;
    }

    // The fresh folder that stands in for HOME during this test process.
    inline std::string& temporaryHome()
    {
        static std::string value;
        return value;
    }
}
