#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace testutil
{
    /** A memory line of /proc/self/status ("VmRSS:", "VmHWM:", ...) in megabytes; 0 when absent. */
    inline double statusMegabytes (const char* key)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind (key, 0) == 0)
                return std::atof (line.c_str() + std::strlen (key)) / 1024.0;

        return 0.0;
    }
}
