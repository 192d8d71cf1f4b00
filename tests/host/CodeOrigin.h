#pragma once

#include <map>
#include <string>
#include <vector>

namespace hosttest
{
    /** Tells recorded call stacks that reach into the plug-in's code apart
        from those of the host alone or of the format wrapper's own work before
        it calls the plug-in: the module's symbol table names each frame.

        Optimised code leaves out the frames of calls made last in a function,
        so a stack need not show every function of ours it passed through.
        What counts as the framework's alone is therefore named exactly: the
        module's frames of the stack, innermost first, are one of the given
        sites. Anything else in the module counts as the plug-in's. */
    class CodeOrigin
    {
    public:
        using Stack = std::vector<void*>;

        /** True when the stack's frames in the plug-in module, innermost
            first, name exactly the functions of one of the sites. */
        bool isFrameworkAlone (const Stack& stack, const std::vector<std::vector<std::string>>& frameworkSites);

        /** One frame a line, named where the module's symbols tell. */
        std::string describe (const Stack& stack);

    private:
        struct Module
        {
            std::map<unsigned long, std::string> functions; // by offset
        };

        std::string nameOf (void* frame, bool& inPlugIn);
        std::vector<std::string> plugInFunctions (const Stack& stack);
        const Module& moduleAt (const std::string& path);

        std::map<std::string, Module> modules;
    };
}
