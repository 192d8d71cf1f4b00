#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The preset browser's own settings file: the favourites and the place the
    save dialog last chose, one list per user for every process. The file lives
    in the user's application-support folder; each change is made under a lock
    between processes on a fresh read of the file and written at once. */
namespace BrowserSettings
{
    inline const juce::String favoritesKey { "favoritePresets" };
    inline const juce::String lastStateFileKey { "lastStateFile" };

    /** 200 ms write delay, XML, keys with case; no lock between processes
        (open gives the file its lock). */
    juce::PropertiesFile::Options options (bool mayWrite = true);

    /** The lock between processes that every change of this settings file
        takes, one object per file for the whole process. */
    juce::InterProcessLock& processLockFor (const juce::File& file);

    /** One change to the settings: under the lock between processes the file is
        read again, apply changes the values, the file is written and the lock
        released, so a change made by another process meanwhile is never lost.
        False, with nothing written, when the lock is not had within two seconds
        or the file can no longer be read. Message thread only. */
    bool change (juce::PropertiesFile& settings, const std::function<void (juce::PropertiesFile&)>& apply);

    /** Reads the file again when it changed on disk since this object last read
        or wrote it; true when it did (the values may have changed). One status
        call otherwise. */
    bool rereadIfChanged (juce::PropertiesFile& settings);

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
        in another letter case. A path that holds a line break is stored escaped
        on a line that starts with a percent sign: a build that knows no escapes
        takes such a line for a relative path and ignores it. */
    juce::StringArray readFavorites (const juce::PropertiesFile& settings);

    /** Stores the favourites, one line feed between entries and none at the end. */
    void writeFavorites (juce::PropertiesFile& settings, const juce::StringArray& favorites);

    /** One change to the stored favourites (see change): the path added, or
        removed in any letter case. Returns the list as now stored. */
    juce::StringArray changeFavorite (juce::PropertiesFile& settings, const juce::String& path, bool add);

    /** One change to the stored favourites (see change) that edit makes to the
        list as stored now. Returns the list as now stored. */
    juce::StringArray changeFavorites (juce::PropertiesFile& settings, const std::function<void (juce::StringArray&)>& edit);
}
