#include "platform/DiskNames.h"

#include <cstring>

namespace platform
{
    namespace
    {
        // The length of the valid UTF-8 character at bytes (at most numBytes
        // long), or 0 when the bytes there are none: an overlong form, a
        // surrogate, a value past U+10FFFF, a cut-off sequence or a stray
        // continuation byte. The code point is stored in value.
        size_t validCharacterAt (const unsigned char* bytes, size_t numBytes, juce::juce_wchar& value)
        {
            const auto first = bytes[0];

            if (first < 0x80)
            {
                value = (juce::juce_wchar) first;
                return 1;
            }

            size_t length = 0;
            juce::juce_wchar minimum = 0;

            if (first >= 0xc2 && first <= 0xdf)
            {
                length = 2;
                minimum = 0x80;
                value = first & 0x1f;
            }
            else if (first >= 0xe0 && first <= 0xef)
            {
                length = 3;
                minimum = 0x800;
                value = first & 0x0f;
            }
            else if (first >= 0xf0 && first <= 0xf4)
            {
                length = 4;
                minimum = 0x10000;
                value = first & 0x07;
            }
            else
            {
                return 0;
            }

            if (numBytes < length)
                return 0;

            for (size_t i = 1; i < length; ++i)
            {
                if ((bytes[i] & 0xc0) != 0x80)
                    return 0;

                value = (value << 6) | (bytes[i] & 0x3f);
            }

            if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                return 0;

            // A stand-in's own form stands for its bytes, or the way back would
            // take it for the byte it stands in for.
            if (value >= firstStandIn && value <= lastStandIn)
                return 0;

            return length;
        }
    }

    juce::String textOfDiskBytes (const char* bytes, size_t numBytes)
    {
        if (bytes == nullptr || numBytes == 0)
            return {};

        // Nearly every name is plain text: the framework's own conversion is
        // safe for it once it has been checked.
        if (isPlainText (bytes, numBytes))
            return juce::String::fromUTF8 (bytes, (int) numBytes);

        const auto* in = reinterpret_cast<const unsigned char*> (bytes);
        juce::Array<juce::juce_wchar> characters;
        characters.ensureStorageAllocated ((int) numBytes + 1);

        for (size_t i = 0; i < numBytes;)
        {
            // A zero byte ends a name on disk; none follows it.
            if (in[i] == 0)
                break;

            juce::juce_wchar value = 0;
            const auto length = validCharacterAt (in + i, numBytes - i, value);

            if (length == 0)
            {
                characters.add (firstStandIn + (juce::juce_wchar) (in[i] - 0x80));
                ++i;
            }
            else
            {
                characters.add (value);
                i += length;
            }
        }

        characters.add (0);
        return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (characters.getRawDataPointer())));
    }

    juce::String textOfDiskBytes (const std::string& bytes)
    {
        return textOfDiskBytes (bytes.data(), bytes.size());
    }

    juce::String textOfUncheckedString (const juce::String& unchecked)
    {
        // The framework's strings hold UTF-8: the raw form is the bytes it
        // was made from, up to the first zero byte.
        const auto* bytes = unchecked.getCharPointer().getAddress();
        return textOfDiskBytes (bytes, std::strlen (bytes));
    }

    std::string bytesOf (const juce::String& text)
    {
        std::string bytes;
        bytes.reserve ((size_t) text.getNumBytesAsUTF8());

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c >= firstStandIn && c <= lastStandIn)
            {
                bytes += (char) (0x80 + (c - firstStandIn));
                continue;
            }

            char encoded[4] = {};
            juce::CharPointer_UTF8 out (encoded);
            const auto length = juce::CharPointer_UTF8::getBytesRequiredFor (c);
            out.write (c);
            bytes.append (encoded, length);
        }

        return bytes;
    }

    std::string pathBytesOf (const juce::File& file)
    {
        return bytesOf (file.getFullPathName());
    }

    juce::File childOfDiskName (const juce::File& folder, const std::string& name)
    {
        return folder.getChildFile (textOfDiskBytes (name));
    }

    bool holdsStandIns (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c >= firstStandIn && c <= lastStandIn)
                return true;
        }

        return false;
    }

    juce::String shown (const juce::String& text)
    {
        if (! holdsStandIns (text))
            return text;

        juce::String result;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            result += juce::String::charToString (c >= firstStandIn && c <= lastStandIn ? (juce::juce_wchar) 0xfffd : c);
        }

        return result;
    }

    bool isPlainText (const char* bytes, size_t numBytes)
    {
        const auto* in = reinterpret_cast<const unsigned char*> (bytes);

        for (size_t i = 0; i < numBytes;)
        {
            juce::juce_wchar value = 0;
            const auto length = in[i] == 0 ? 0 : validCharacterAt (in + i, numBytes - i, value);

            if (length == 0)
                return false;

            i += length;
        }

        return true;
    }
}
