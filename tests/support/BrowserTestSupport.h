#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TestEnvironment.h"

#include <cstring>
#include <map>

namespace browsertest
{
    // A fresh, empty folder inside the temporary home; anything else aborts,
    // so a broken environment can never touch real presets or settings.
    inline juce::File freshFolder (const juce::String& name)
    {
        const juce::File home (testenv::temporaryHome());
        const auto folder = home.getChildFile ("browser-tests").getChildFile (name);

        if (testenv::temporaryHome().empty() || ! folder.isAChildOf (home))
        {
            ADD_FAILURE() << "test folder outside the temporary home: " << folder.getFullPathName();
            std::abort();
        }

        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    inline juce::File writeFile (const juce::File& folder, const juce::String& name, const juce::String& text = "x")
    {
        const auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    inline juce::StringArray namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;

        for (const auto& file : files)
            names.add (file.getFileNameWithoutExtension());

        return names;
    }

    /** The names of files, extensions included. */
    inline juce::StringArray fileNamesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;

        for (const auto& file : files)
            names.add (file.getFileName());

        return names;
    }

    inline juce::MemoryBlock bytes (const char* text)
    {
        return juce::MemoryBlock (text, std::strlen (text));
    }

    /** Where the browser keeps its settings in a given folder. */
    inline juce::File settingsFileIn (const juce::File& folder)
    {
        return folder.getChildFile ("R46 Tarnwell_Presets.settings");
    }

    inline juce::String utf8 (const char* text)
    {
        return juce::String (juce::CharPointer_UTF8 (text));
    }

    /** Every file below folder (links not followed) by relative path, with its bytes. */
    inline std::map<juce::String, juce::String> contentsOf (const juce::File& folder)
    {
        std::map<juce::String, juce::String> contents;

        if (! folder.isDirectory())
            return contents;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::no))
            contents[entry.getFile().getRelativePathFrom (folder)] = entry.getFile().loadFileAsString();

        return contents;
    }

    /** Each file of before is still whole in at least one of the places. */
    inline void expectEveryByteSomewhere (const std::map<juce::String, juce::String>& before,
                                          std::initializer_list<juce::File> places)
    {
        for (const auto& [path, bytes] : before)
        {
            bool found = false;

            for (const auto& place : places)
                found = found || (place.getChildFile (path).existsAsFile() && place.getChildFile (path).loadFileAsString() == bytes);

            EXPECT_TRUE (found) << path;
        }
    }
}
