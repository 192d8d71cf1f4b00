#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The Standalone application's own settings file is read and written by the
    framework, whose reader has inputs it never returns from or crashes on,
    and whose writer parses every value again. Before the framework sees it,
    the file passes the untrusted-input reader and is written back by our own
    writer, so the framework only ever reads what we wrote. */
namespace StandaloneSettings
{
    enum class Outcome
    {
        // clang-format off
        none,       // nothing there: the framework starts with defaults
        kept,       // read, and written back in a form the framework reads safely
        setAside,   // did not read (or holds what the framework's writer would
                    // parse unsafely): moved aside; the framework starts with defaults
        untouched   // did not read and could not be moved: nothing may read it
        // clang-format on
    };

    /** Checks the file (and makes it safe) as above. */
    Outcome prepare (const juce::File& file);

    /** The settings to hand the framework's application: the file, once
        prepare has made it safe. A file that could not be made safe (it stays
        where it is, in a folder that is read-only or as an unchangeable file)
        is never given to the framework: it gets settings that live in memory
        and are never saved, holding the values our reader took from the file
        when they are safe, and defaults otherwise. */
    std::unique_ptr<juce::PropertiesFile> open (const juce::File& file, const juce::PropertiesFile::Options& options);

    /** True when the framework's writer may parse the value again safely:
        text that is no XML element, or an element tree within the reader's
        limits without processing instructions, comments or declarations. */
    bool isSafeValue (const juce::String& value);
}
