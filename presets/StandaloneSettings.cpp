#include "presets/StandaloneSettings.h"

#include "platform/FileOperations.h"
#include "platform/UntrustedFile.h"
#include "presets/BrowserSettings.h"
#include "presets/BrowserSettingsFile.h"
#include "presets/SettingsFileWriter.h"
#include "presets/UntrustedXml.h"

namespace StandaloneSettings
{
    bool isSafeValue (const juce::String& value)
    {
        // The framework's writer takes a value for XML when its parser makes an
        // element of it; a value that does not start with one is refused by it
        // at once.
        if (! value.trimStart().startsWithChar ('<'))
            return true;

        if (value.contains ("<?") || value.contains ("<!"))
            return false;

        UntrustedXml::Limits limits;
        limits.maxAttributeBytes = (size_t) BrowserSettingsFile::maxBytes;
        const auto text = value.toRawUTF8();
        return UntrustedXml::parse (text, std::strlen (text), limits) != nullptr;
    }

    Outcome prepare (const juce::File& file)
    {
        juce::StringPairArray values (false);
        const auto state = BrowserSettingsFile::read (file, &values);

        if (state == BrowserSettingsFile::State::missing)
            return Outcome::none;

        bool safe = state == BrowserSettingsFile::State::readable;

        for (int i = 0; safe && i < values.size(); ++i)
            safe = isSafeValue (values.getAllValues()[i]);

        if (safe)
        {
            const auto bytes = SettingsFileWriter::write (values);
            juce::MemoryBlock now;

            if (bytes.has_value()
                && ((platform::readUntrustedFile (file, BrowserSettingsFile::maxBytes, now) && now == *bytes) || platform::writeFileSafely (file, *bytes, true)))
                return Outcome::kept;
        }

        const auto aside = BrowserSettings::unreadableCopyOf (file);
        return platform::moveWithoutReplacing (file, aside) && ! platform::isOccupied (file) ? Outcome::setAside
                                                                                             : Outcome::untouched;
    }
}
