// The user's own folders come from the environment and a file in the home
// folder, both bytes that need not be text: a home folder named in another
// encoding must still lead to the presets, settings and documents.

#include "support/BrowserTestSupport.h"
#include "support/NameBytes.h"

#include "platform/DiskNames.h"
#include "platform/FileOperations.h"
#include "platform/Locations.h"
#include "platform/UserDocuments.h"
#include "platform/UserFolders.h"

#include <cstdlib>
#include <sys/stat.h>

using namespace namebytes;

namespace
{
    // Sets variables for the test's span, and puts the old values back.
    struct Environment
    {
        ~Environment()
        {
            for (const auto& [name, value] : saved)
                value.has_value() ? ::setenv (name.c_str(), value->c_str(), 1) : ::unsetenv (name.c_str());
        }

        void set (const char* name, const char* value)
        {
            if (saved.count (name) == 0)
                saved[name] = std::getenv (name) != nullptr ? std::optional<std::string> (std::getenv (name)) : std::nullopt;

            value != nullptr ? ::setenv (name, value, 1) : ::unsetenv (name);
        }

        std::map<std::string, std::optional<std::string>> saved;
    };
}

TEST (UserFolders, AHomeAndDocumentsFolderNamedByNoTextLeadToTheirExactBytes)
{
    const auto folder = browsertest::freshFolder ("user-folders");
    const auto home = pathOf (folder, "jos\xe9 \xc1\xbf");
    const auto documents = home + "/Dokumente \xfc";

    for (const auto& path : { home, home + "/.config", documents })
        ASSERT_EQ (::mkdir (path.c_str(), 0755), 0) << path;

    makeFileWithBytes (folder, "jos\xe9 \xc1\xbf/.config/user-dirs.dirs", "# Latin-1 \xe9\xe8\n"
                                                                          "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch \xfc\"\n"
                                                                          "  XDG_DOCUMENTS_DIR=\"$HOME/Dokumente \xfc\"\n");

    Environment environment;
    environment.set ("HOME", home.c_str());
    environment.set ("XDG_DATA_HOME", nullptr);

    EXPECT_EQ (platform::pathBytesOf (platform::homeFolder()), home);
    EXPECT_EQ (platform::pathBytesOf (platform::userDocumentsFolder()), documents);
    EXPECT_EQ (platform::pathBytesOf (platform::presetsFolder()), home + "/.local/share/Brindlewick/R46 Tarnwell/Presets");
    EXPECT_EQ (platform::pathBytesOf (platform::browserSettingsFile()), home + "/.config/Brindlewick/R46 Tarnwell_Presets.settings");
    EXPECT_EQ (platform::pathBytesOf (platform::standaloneSettingsFile()), home + "/.config/R46 Tarnwell.settings");

    // A documents line naming no folder falls back to the home's own.
    ::rmdir (documents.c_str());
    EXPECT_EQ (platform::pathBytesOf (platform::userDocumentsFolder()), home + "/Documents");

    const auto data = pathOf (folder, "daten \x80");
    environment.set ("XDG_DATA_HOME", data.c_str());
    EXPECT_EQ (platform::pathBytesOf (platform::sharedDocumentsFolder()), data);

    EXPECT_TRUE (platform::deletePermanently (folder));
}
