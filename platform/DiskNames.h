#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** Names as the disk stores them, which are bytes and not necessarily text.
    Every name read from the disk becomes a juce::String here and nowhere
    else: the framework's own conversion trusts that its input is valid UTF-8
    and overruns its buffer when it is not.

    Valid UTF-8 (shortest forms only, no surrogates, nothing past U+10FFFF)
    becomes the text it spells. Every other byte becomes one stand-in
    character of a private-use block, so the string still names the exact
    bytes: bytesOf gives them back for every call that reaches the disk, and
    shown puts a visible replacement character in each stand-in's place. The
    stand-ins' own UTF-8 forms are read as stand-ins for their bytes too, so
    the way back is exact for every name. */
namespace platform
{
    /** The first and last stand-in: the byte 0x80 + n is 0xf780 + n. */
    constexpr juce::juce_wchar firstStandIn = 0xf780, lastStandIn = 0xf7ff;

    /** The text a name (or a path) read from the disk stands for. */
    juce::String textOfDiskBytes (const char* bytes, size_t numBytes);
    juce::String textOfDiskBytes (const std::string& bytes);

    /** The text of a path the framework has already made a juce::String of
        without checking its bytes (the files of a drop from the system, which
        it decodes from their URIs before any code of ours runs): the bytes are
        taken as they stand, through none of the framework's string code, and
        read as a name from the disk. Such a string must reach nothing else. */
    juce::String textOfUncheckedString (const juce::String& unchecked);

    /** The bytes a text made by textOfDiskBytes came from. */
    std::string bytesOf (const juce::String& text);

    /** The bytes of a path as the disk knows it. */
    std::string pathBytesOf (const juce::File& file);

    /** The item called name (bytes from the disk) in folder. */
    juce::File childOfDiskName (const juce::File& folder, const std::string& name);

    /** True when the text holds a stand-in for a byte that is no UTF-8. */
    bool holdsStandIns (const juce::String& text);

    /** What a person is shown of a name: a replacement character in place of
        each byte that is no text. */
    juce::String shown (const juce::String& text);

    /** True when the bytes are valid UTF-8 and hold no stand-in's form. */
    bool isPlainText (const char* bytes, size_t numBytes);
}
