#include "platform/Opener.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace platform
{
    namespace
    {
        std::function<bool (const juce::String&)>& openerReplacement()
        {
            static std::function<bool (const juce::String&)> opener;
            return opener;
        }

        bool isAcceptable (const juce::String& target)
        {
            return target.trim().isNotEmpty() && ! target.startsWithChar ('-');
        }

#if JUCE_LINUX || JUCE_BSD
        // The opener usually hands over to the application and exits at once;
        // keeping the child until a later call has seen it finish reaps it, so no
        // zombie process stays behind in the host.
        bool launch (const juce::StringArray& command)
        {
            static std::vector<std::unique_ptr<juce::ChildProcess>> children;

            children.erase (std::remove_if (children.begin(), children.end(),
                                            [] (const auto& child) { return ! child->isRunning(); }),
                            children.end());

            auto child = std::make_unique<juce::ChildProcess>();

            if (! child->start (command, 0))
                return false;

            children.push_back (std::move (child));
            return true;
        }
#endif
    }

    juce::StringArray openerCommandFor (const juce::String& urlOrPath)
    {
        if (! isAcceptable (urlOrPath))
            return {};

        return { "xdg-open", urlOrPath };
    }

    bool openUrl (const juce::String& urlOrPath)
    {
        if (! isAcceptable (urlOrPath))
            return false;

        if (auto& opener = openerReplacement())
            return opener (urlOrPath);

#if JUCE_LINUX || JUCE_BSD
        return launch (openerCommandFor (urlOrPath));
#else
        // macOS and Windows hand the target to the desktop's own service without
        // a shell.
        return juce::Process::openDocument (urlOrPath, {});
#endif
    }

    void setOpenerForTesting (std::function<bool (const juce::String&)> opener)
    {
        openerReplacement() = std::move (opener);
    }
}
