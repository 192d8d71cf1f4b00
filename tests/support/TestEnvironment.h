#pragma once

#include <string>

namespace testenv
{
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
