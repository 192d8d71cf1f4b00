/*
 * Finds the home and XDG user folders, turning raw environment and file bytes into text with
 * textOfDiskBytes. homeFolder supplies the base for xdgUserFolder. xdgUserFolder reads
 * user-dirs.dirs through readUntrustedFile, capped at 64 KiB, and accepts a named path only if
 * isFolder confirms that it exists.
 */
#include "platform/UserFolders.h"

#include "platform/DiskNames.h"
#include "platform/UntrustedFile.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace platform
{
    juce::String environmentText (const char* name)
    {
        const char* value = std::getenv (name);
        // An unset variable gives an empty string.
        return value != nullptr ? textOfDiskBytes (value, std::strlen (value)) : juce::String();
    }

    juce::File homeFolder()
    {
        auto home = environmentText ("HOME");

        // HOME that is unset or empty falls back to the password entry of the real user ID.
        if (home.isEmpty())
            if (auto* entry = ::getpwuid (::getuid()); entry != nullptr && entry->pw_dir != nullptr)
                home = textOfDiskBytes (entry->pw_dir, std::strlen (entry->pw_dir));

        // A relative or empty result gives a default-constructed juce::File.
        return juce::File::isAbsolutePath (home) ? juce::File (home) : juce::File();
    }

    juce::File xdgUserFolder (const char* name, const char* fallback)
    {
        const auto home = homeFolder();
        juce::MemoryBlock content;

        // A few lines of paths; anything much larger is no such file.
        if (readUntrustedFile (home.getChildFile (".config/user-dirs.dirs"), 1 << 16, content))
        {
            const auto text = textOfDiskBytes (static_cast<const char*> (content.getData()), content.getSize());

            for (const auto& line : juce::StringArray::fromLines (text))
            {
                const auto trimmed = line.trimStart();

                if (! trimmed.startsWith (name))
                    continue;

                // $HOME is substituted across the whole line before it is split at the first '='.
                // For example, with home /home/u, XDG_DOCUMENTS_DIR="$HOME/Docs" becomes
                // /home/u/Docs once the text is trimmed and unquoted.
                const auto path = trimmed.replace ("$HOME", home.getFullPathName()).fromFirstOccurrenceOf ("=", false, false).trim().unquoted();

                // The first matching line that names an existing folder wins; otherwise later
                // lines are still tried.
                if (juce::File::isAbsolutePath (path) && isFolder (juce::File (path)))
                    return juce::File (path);
            }
        }

        // Used when the file is missing, too large or unreadable, or when no line yields a folder.
        return home.getChildFile (fallback);
    }
}
