/*
 * Prepares the Standalone settings file before the framework opens it. The file is read by our own
 * reader, and each value is checked with isSafeValue. A file that is safe is written back by
 * SettingsFileWriter, unless its bytes already match. Anything else is moved aside. open passes
 * the real file to the framework unless it had to stay untouched, in which case the framework gets
 * unsaved settings held in memory.
 */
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

        // "<?" or "<!" anywhere is refused, which covers processing instructions, comments,
        // declarations and CDATA.
        if (value.contains ("<?") || value.contains ("<!"))
            return false;

        UntrustedXml::Limits limits;
        // A single attribute may be as large as the whole settings file.
        limits.maxAttributeBytes = (size_t) BrowserSettingsFile::maxBytes;
        const auto text = value.toRawUTF8();
        return UntrustedXml::parse (text, std::strlen (text), limits) != nullptr;
    }

    namespace
    {
        // What our reader takes from the file, and whether all of it may be
        // handed to the framework.
        BrowserSettingsFile::State readSafely (const juce::File& file, juce::StringPairArray& values, bool& safe)
        {
            const auto state = BrowserSettingsFile::read (file, &values);
            // The file is safe only when it reads fully and every value passes isSafeValue.
            safe = state == BrowserSettingsFile::State::readable;

            for (int i = 0; safe && i < values.size(); ++i)
                safe = isSafeValue (values.getAllValues()[i]);

            return state;
        }

        Outcome prepare (const juce::File& file, juce::StringPairArray& values, bool& safe)
        {
            if (readSafely (file, values, safe) == BrowserSettingsFile::State::missing)
                return Outcome::none;

            if (safe)
            {
                const auto bytes = SettingsFileWriter::write (values);
                juce::MemoryBlock now;

                // A file whose bytes already equal the rewrite is kept without writing, so a
                // read-only file that is already safe still counts as kept.
                if (bytes.has_value()
                    && ((platform::readUntrustedFile (file, BrowserSettingsFile::maxBytes, now) && now == *bytes)
                        || platform::writeFileSafely (file, *bytes, true)))
                    return Outcome::kept;
            }

            // This point is reached by an unreadable file, an unsafe value, or a rewrite that
            // failed. The file counts as set aside only when the move worked and nothing is left
            // at its path.
            const auto aside = BrowserSettings::unreadableCopyOf (file);
            return platform::moveWithoutReplacing (file, aside) && ! platform::isOccupied (file) ? Outcome::setAside
                                                                                                 : Outcome::untouched;
        }
    }

    Outcome prepare (const juce::File& file)
    {
        // The false makes key comparisons case-sensitive, matching how the file is read.
        juce::StringPairArray values (false);
        bool safe = false;
        return prepare (file, values, safe);
    }

    std::unique_ptr<juce::PropertiesFile> open (const juce::File& file, const juce::PropertiesFile::Options& options)
    {
        juce::StringPairArray values (false);
        bool safe = false;

        // For none, kept and setAside, the path now holds nothing or only what we wrote, so the
        // framework may use it.
        if (prepare (file, values, safe) != Outcome::untouched)
            return std::make_unique<juce::PropertiesFile> (file, options);

        auto inMemory = options;
        inMemory.doNotSave = true;
        auto settings = std::make_unique<juce::PropertiesFile> (juce::File(), inMemory);

        if (safe)
        {
            for (int i = 0; i < values.size(); ++i)
                settings->setValue (values.getAllKeys()[i], values.getAllValues()[i]);

            // Values copied from the file are not changes, so they are not marked as needing to be
            // saved.
            settings->setNeedsToBeSaved (false);
        }

        return settings;
    }
}
