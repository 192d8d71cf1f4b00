#pragma once

#include <juce_core/juce_core.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <map>

namespace testenv
{
    /** Counts how often watched folders are opened, as every listing of a
        folder opens it; reading a file inside does not count. */
    class FolderReads
    {
    public:
        FolderReads() : handle (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC)) {}
        ~FolderReads()
        {
            if (handle >= 0)
                close (handle);
        }

        bool watch (const juce::File& folder)
        {
            const auto id = inotify_add_watch (handle, folder.getFullPathName().toRawUTF8(), IN_OPEN | IN_ONLYDIR);

            if (id < 0)
                return false;

            names[id] = folder.getFileName();
            return true;
        }

        /** The reads since the last call, per folder name. */
        std::map<juce::String, int> take()
        {
            std::map<juce::String, int> reads;
            alignas (inotify_event) char buffer[4096];

            for (;;)
            {
                const auto length = read (handle, buffer, sizeof (buffer));

                if (length <= 0)
                    return reads;

                for (ssize_t offset = 0; offset < length;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);

                    if (event->len == 0 && (event->mask & IN_OPEN) != 0)
                        ++reads[names[event->wd]];

                    offset += (ssize_t) sizeof (inotify_event) + (ssize_t) event->len;
                }
            }
        }

        /** The reads of one folder since the last call. */
        int takeFor (const juce::String& name) { return take()[name]; }

    private:
        int handle;
        std::map<int, juce::String> names;

        JUCE_DECLARE_NON_COPYABLE (FolderReads)
    };
}
