#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The preset browser's own settings file: the favourites and the place the
    save dialog last chose. The file lives in the user's application-support
    folder and is written 200 ms after the last change, and when the object is
    destroyed with a change still pending. */
namespace BrowserSettings
{
    inline const juce::String favoritesKey { "favoritePresets" };
    inline const juce::String lastStateFileKey { "lastStateFile" };

    /** 200 ms write delay, XML, no lock between processes, keys with case. */
    juce::PropertiesFile::Options options (bool mayWrite = true);

    /** Opens the settings file at the platform's place for it. */
    std::unique_ptr<juce::PropertiesFile> open();

    /** The settings file at the platform's place, one object for the whole
        process while anyone holds it: every browser window reads and writes
        the same favourites, and a change made in one reaches the others as a
        change message. Message thread only. */
    std::shared_ptr<juce::PropertiesFile> openShared();

    /** Opens the settings file at file. A file that exists but cannot be read
        is moved aside under a name that says so before anything is written,
        so years of favourites are never replaced by the next star click; when
        it cannot be moved, nothing is ever written over it. */
    std::unique_ptr<juce::PropertiesFile> open (const juce::File& file);

    /** The name a settings file that could not be read is kept under. */
    juce::File unreadableCopyOf (const juce::File& file);

    /** The favourites stored in the settings: one path a line (LF, CRLF or CR),
        without blank lines and without later lines that repeat an earlier one
        in another letter case. */
    juce::StringArray readFavorites (const juce::PropertiesFile& settings);

    /** Stores the favourites, one line feed between entries and none at the end. */
    void writeFavorites (juce::PropertiesFile& settings, const juce::StringArray& favorites);

    /** One change to the stored favourites: the stored list is read again, the
        path added (or removed, in any letter case) and the list written back,
        so no other window's star is lost. Returns the list as now stored. */
    juce::StringArray changeFavorite (juce::PropertiesFile& settings, const juce::String& path, bool add);
}
