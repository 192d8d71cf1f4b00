/*
 * Names the frames of recorded call stacks and picks out those inside the plug-in's module. Frames
 * in that module are looked up in a per-path table of the module's defined functions, read once
 * through nm and cached. Other frames take whatever name dladdr reports. plugInFunctions reduces a
 * stack to its plug-in function names in stack order; isFrameworkAlone compares that list with the
 * allowed sites, and describe prints every frame.
 */
#include "CodeOrigin.h"

#include <cstdio>
#include <dlfcn.h>
#include <sstream>

namespace
{
    bool isPlugInModule (const std::string& path)
    {
        return path.find ("R46 Tarnwell") != std::string::npos;
    }

    // "void juce::A::f<float>(...)" -> "juce::A::f<float>"
    std::string functionOf (std::string name)
    {
        // The return type is stripped only when a space comes before the first '(', so spaces
        // inside the argument list are left alone.
        if (const auto space = name.find (' '); space != std::string::npos && space < name.find ('('))
            name.erase (0, space + 1);

        return name.substr (0, name.find ('('));
    }
}

namespace hosttest
{
    const CodeOrigin::Module& CodeOrigin::moduleAt (const std::string& path)
    {
        auto found = modules.find (path);

        if (found != modules.end())
            return found->second;

        Module module;
        // -C demangles the names and --defined-only skips imported symbols. Errors are discarded,
        // so a failed run just yields no functions.
        const auto command = "nm -C --defined-only '" + path + "' 2>/dev/null";

        if (auto* pipe = popen (command.c_str(), "r"))
        {
            char line[4096];

            while (fgets (line, sizeof (line), pipe) != nullptr)
            {
                std::istringstream fields (line);
                std::string address, type, name;
                fields >> address >> type;
                // getline takes the rest of the line, which keeps the spaces inside demangled
                // names.
                std::getline (fields, name);

                // Only code symbols (t, T), weak ones (W, w) and indirect functions (i) are kept.
                if (type == "t" || type == "T" || type == "W" || type == "w" || type == "i")
                {
                    if (! name.empty() && name.front() == ' ')
                        name.erase (0, 1);

                    if (! name.empty() && name.back() == '\n')
                        name.pop_back();

                    // If two symbols share an address, the later one wins.
                    module.functions[std::stoul (address, nullptr, 16)] = name;
                }
            }

            pclose (pipe);
        }

        // The module is cached even when nm failed, so nm runs only once per path.
        return modules.emplace (path, std::move (module)).first->second;
    }

    std::string CodeOrigin::nameOf (void* frame, bool& inPlugIn)
    {
        Dl_info info {};
        inPlugIn = false;

        if (dladdr (frame, &info) == 0 || info.dli_fname == nullptr)
            return "?";

        const std::string path (info.dli_fname);
        inPlugIn = isPlugInModule (path);

        if (! inPlugIn)
            return path + (info.dli_sname != nullptr ? std::string (" ") + info.dli_sname : std::string());

        const auto& functions = moduleAt (path).functions;
        // The frame's offset from the module's load base is compared against nm's addresses.
        // upper_bound followed by prev finds the nearest function starting at or below the offset:
        // with functions at 0x100 and 0x200, an offset of 0x180 gets the 0x100 name.
        const auto offset = (unsigned long) ((const char*) frame - (const char*) info.dli_fbase);
        auto after = functions.upper_bound (offset);

        // A frame before the first symbol gets an empty name but still counts as a plug-in frame.
        if (after == functions.begin())
            return "";

        return std::prev (after)->second;
    }

    std::vector<std::string> CodeOrigin::plugInFunctions (const Stack& stack)
    {
        std::vector<std::string> functions;

        for (auto* frame : stack)
        {
            bool inPlugIn = false;
            const auto name = nameOf (frame, inPlugIn);

            if (inPlugIn)
                functions.push_back (functionOf (name));
        }

        return functions;
    }

    bool CodeOrigin::isFrameworkAlone (const Stack& stack, const std::vector<std::vector<std::string>>& frameworkSites)
    {
        const auto functions = plugInFunctions (stack);

        for (const auto& site : frameworkSites)
            if (functions == site)
                return true;

        return false;
    }

    std::string CodeOrigin::describe (const Stack& stack)
    {
        std::string text;

        for (auto* frame : stack)
        {
            bool inPlugIn = false;
            text += "\n    " + nameOf (frame, inPlugIn);
        }

        return text;
    }
}
