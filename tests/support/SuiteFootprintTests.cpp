#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "TestEnvironment.h"

// CTest runs Begin before every other test and End after all of them: End
// fails when anything of ours appeared in /opt or the real home folder while
// the suite ran. Run by hand, without the stamp, both are skipped.

namespace fs = std::filesystem;

namespace
{
    std::optional<fs::path> stampPath()
    {
        if (const char* stamp = std::getenv ("TARNWELL_FOOTPRINT_STAMP"); stamp != nullptr && *stamp != 0)
            return fs::path (stamp);

        return std::nullopt;
    }

    // The source and build trees may sit in the home folder and carry our
    // name; what the build and CTest write there is not the program's doing.
    bool isIgnored (const fs::path& path)
    {
        const char* list = std::getenv ("TARNWELL_FOOTPRINT_IGNORE");

        if (list == nullptr)
            return false;

        std::stringstream entries (list);
        std::string entry;

        while (std::getline (entries, entry, ':'))
        {
            std::error_code error;
            if (! entry.empty() && fs::equivalent (path, fs::path (entry), error))
                return true;
        }

        return false;
    }

    bool isOurs (const fs::path& path)
    {
        auto name = path.filename().string();
        std::transform (name.begin(), name.end(), name.begin(), [] (unsigned char c) { return (char) std::tolower (c); });

        for (const char* marker : { "brindlewick", "tarnwell", ".r46preset" })
            if (name.find (marker) != std::string::npos)
                return true;

        return false;
    }

    bool isNewerThan (const fs::path& path, fs::file_time_type since)
    {
        std::error_code error;
        const auto status = fs::symlink_status (path, error);

        if (error || fs::is_symlink (status))
            return false;

        const auto written = fs::last_write_time (path, error);
        return ! error && written >= since;
    }

    // Everything of ours under root written since the stamp. Only folders
    // with one of our names are searched whole, so a big home folder costs
    // no more than a look at a few listings.
    void collectNewFiles (const fs::path& root, int depth, bool insideOurs, fs::file_time_type since,
                          std::vector<std::string>& found)
    {
        std::error_code error;
        fs::directory_iterator it (root, fs::directory_options::skip_permission_denied, error);

        for (; ! error && it != fs::directory_iterator(); it.increment (error))
        {
            const auto& path = it->path();

            if (isIgnored (path))
                continue;

            const bool ours = insideOurs || isOurs (path);

            if (ours && isNewerThan (path, since))
                found.push_back (path.string());

            std::error_code statusError;
            if ((ours || depth > 0) && it->is_directory (statusError) && ! it->is_symlink (statusError))
                collectNewFiles (path, ours ? 16 : depth - 1, ours, since, found);
        }
    }
}

TEST (SuiteFootprint, Begin)
{
    const auto stamp = stampPath();

    if (! stamp)
        GTEST_SKIP() << "run by CTest only";

    fs::create_directories (stamp->parent_path());
    std::ofstream (*stamp, std::ios::trunc) << "suite started\n";
    ASSERT_TRUE (fs::exists (*stamp));
}

TEST (SuiteFootprint, End)
{
    const auto stamp = stampPath();

    if (! stamp)
        GTEST_SKIP() << "run by CTest only";

    ASSERT_TRUE (fs::exists (*stamp)) << "the Begin step did not run";
    const auto since = fs::last_write_time (*stamp);

    std::vector<std::string> found;

    // The framework's shared documents folder on Linux.
    collectNewFiles ("/opt", 4, false, since, found);

    if (! testenv::realHome().empty())
    {
        const fs::path realHome (testenv::realHome());

        for (const auto* folder : { "", ".local/share", ".config", "Documents", ".vst3", ".lv2" })
            collectNewFiles (realHome / folder, 0, false, since, found);
    }

    EXPECT_TRUE (found.empty()) << "written outside the tests' own folders: " << ::testing::PrintToString (found);
}
