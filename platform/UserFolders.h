#pragma once

#include <juce_core/juce_core.h>

/** The user's folders as the environment and ~/.config/user-dirs.dirs name
    them, read as bytes: a home folder, a variable or a line there that is no
    UTF-8 (a folder named in another encoding) never reaches the framework's
    own conversion, which overruns its buffer on such bytes. Each answers as
    the framework's own special locations do on Linux. */
namespace platform
{
    /** $HOME, else the password database's home folder. */
    juce::File homeFolder();

    /** The value of an environment variable as text (stand-ins for bytes
        that are no text); empty when it is not set. */
    juce::String environmentText (const char* name);

    /** The folder a "NAME=..." line of ~/.config/user-dirs.dirs names, where
        it is a folder; otherwise homeFolder()'s child fallback. */
    juce::File xdgUserFolder (const char* name, const char* fallback);
}
