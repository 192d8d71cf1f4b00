#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The preset browser's own settings file: the favourites and the place the
    save dialog last chose, one list per user for every process. The file lives
    in the user's application-support folder; each change is made under a lock
    between processes on a fresh read of the file and written at once. The
    settings objects hold the values only: the file is read by the
    untrusted-input reader and written by our own writer, never by the
    framework. */
namespace BrowserSettings
{
    inline const juce::String favoritesKey { "favoritePresets" };
    inline const juce::String lastStateFileKey { "lastStateFile" };

    /** 200 ms write delay, XML, keys with case; no lock between processes. */
    juce::PropertiesFile::Options options (bool mayWrite = true);

    /** The lock between processes that every change of this settings file
        takes, one object per file for the whole process. */
    juce::InterProcessLock& processLockFor (const juce::File& file);

    /** One change to the settings: under the lock between processes the file is
        read again, apply changes the values, the file is written and the lock
        released, so a change made by another process meanwhile is never lost.
        False, with nothing written and the values as the file holds them, when
        the lock is not had within two seconds, the file can no longer be read,
        the values cannot be written so that they read back the same, or the
        file may not be written. Message thread only. */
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

    /** The file a settings object opened by open stands for. */
    juce::File fileOf (const juce::PropertiesFile& settings);

    /** The name a settings file that could not be read is kept under. */
    juce::File unreadableCopyOf (const juce::File& file);

    /** The favourites stored in the settings: one path a line (LF, CRLF or CR),
        without blank lines and without later lines that repeat an earlier one
        (in another letter case too, where file names ignore case). A path that
        holds a control character, a byte that is no text, or a leading
        percent sign is stored escaped on a line that starts with a percent
        sign: a build that knows no escapes takes such a line for a relative
        path and ignores it. */
    juce::StringArray readFavorites (const juce::PropertiesFile& settings);

    /** Stores the favourites, one line feed between entries and none at the end. */
    void writeFavorites (juce::PropertiesFile& settings, const juce::StringArray& favorites);

    /** One change to the stored favourites (see change): the path added, or
        removed (in any letter case only where file names ignore case).
        Returns the list as now stored. */
    juce::StringArray changeFavorite (juce::PropertiesFile& settings, const juce::String& path, bool add);

    /** One change to the stored favourites (see change) that edit makes to the
        list as stored now. Returns the list as now stored. */
    juce::StringArray changeFavorites (juce::PropertiesFile& settings, const std::function<void (juce::StringArray&)>& edit);

    /** The path stored under "lastStateFile", escaped as a favourite is where
        it must be; empty when none. */
    juce::String readLastStateFile (const juce::PropertiesFile& settings);

    /** One change (see change) storing path under "lastStateFile". */
    bool changeLastStateFile (juce::PropertiesFile& settings, const juce::String& path);

    /** True when the list holds the path, compared as the file system compares names. */
    bool isFavorite (const juce::StringArray& favorites, const juce::String& path);
}
