#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

/** Files named by bytes that need not be text, made and looked at with the
    system's own calls: the framework's cannot name them. */
namespace namebytes
{
    inline std::string repeated (const std::string& part, int times)
    {
        std::string result;

        for (int i = 0; i < times; ++i)
            result += part;

        return result;
    }

    /** The path of name in folder, where folder's own name is text. */
    inline std::string pathOf (const juce::File& folder, const std::string& name)
    {
        return folder.getFullPathName().toStdString() + "/" + name;
    }

    inline void makeFileWithBytes (const juce::File& folder, const std::string& name, const void* content, size_t size)
    {
        folder.createDirectory();
        const int fd = ::open (pathOf (folder, name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE (fd, 0) << pathOf (folder, name);
        ASSERT_EQ (::write (fd, content, size), (ssize_t) size);
        ::close (fd);
    }

    inline void makeFileWithBytes (const juce::File& folder, const std::string& name, const std::string& content)
    {
        makeFileWithBytes (folder, name, content.data(), content.size());
    }

    inline void makeFileWithBytes (const juce::File& folder, const std::string& name, const juce::MemoryBlock& content)
    {
        makeFileWithBytes (folder, name, content.getData(), content.getSize());
    }

    inline bool existsByBytes (const juce::File& folder, const std::string& name)
    {
        struct stat info = {};
        return ::lstat (pathOf (folder, name).c_str(), &info) == 0;
    }

    /** The content of the file at path; empty when there is none. */
    inline juce::MemoryBlock contentAt (const std::string& path)
    {
        juce::MemoryBlock content;
        const int fd = ::open (path.c_str(), O_RDONLY);

        if (fd < 0)
            return content;

        char buffer[65536];

        for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
            content.append (buffer, (size_t) got);

        ::close (fd);
        return content;
    }
}
