/*
 * Checks that FIFOs, sockets, folders and a symbolic link carrying the preset extension are never
 * listed as preset files or read, and that processor start-up and the theme walk leave them in
 * place. NotFiles makes one of each inside a folder. BoundSocket keeps the socket descriptor open
 * for as long as it lives. Each test first asserts that the special files were really made, then
 * runs the code under test inside a hostile::Watchdog scope. Opening a FIFO for reading blocks
 * until a writer appears, so any attempt to read one would stall there.
 */
#include "support/HostileContents.h"
#include "presets/PresetFormat.h"
#include "support/StateTestSupport.h"

#include "platform/FileOperations.h"
#include "platform/FolderListing.h"
#include "platform/UntrustedFile.h"
#include "presets/GlobalOption.h"
#include "presets/PresetManager.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace statetest;

namespace
{
    // A socket bound at the path; the descriptor stays open for the test.
    struct BoundSocket
    {
        // Makes a Unix stream socket and binds it at the path. bound stays false if socket()
        // fails, if the path does not fit in sun_path, or if bind() fails.
        explicit BoundSocket (const juce::File& path)
        {
            fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const auto text = path.getFullPathName().toStdString();
            // The comparison is strict because the copy below also takes the terminating NUL, so
            // the full size()+1 bytes must fit in sun_path.
            bound = fd >= 0 && text.size() < sizeof (address.sun_path);

            if (bound)
            {
                std::memcpy (address.sun_path, text.c_str(), text.size() + 1);
                bound = ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
            }
        }

        // Closing the descriptor does not remove the socket entry from the folder.
        ~BoundSocket()
        {
            if (fd >= 0)
                ::close (fd);
        }

        int fd = -1;
        bool bound = false;
    };

    /** A FIFO, a socket and a folder, each named x.R46Preset, in a folder. */
    struct NotFiles
    {
        // Each special file is named like a preset, so only its type can tell it apart from a real
        // preset. fifoMade records whether mkfifo succeeded; the socket reports its own result
        // through its bound flag.
        explicit NotFiles (const juce::File& folderArg) : folder (folderArg)
        {
            folder.createDirectory();
            fifoMade = ::mkfifo (folder.getChildFile ("fifo" + Globals::PresetExtention).getFullPathName().toRawUTF8(), 0644) == 0;
            socket = std::make_unique<BoundSocket> (folder.getChildFile ("socket" + Globals::PresetExtention));
            folder.getChildFile ("folder" + Globals::PresetExtention).createDirectory();
        }

        // The order is fixed with the FIFO first, and the tests rely on index 0 being the FIFO.
        juce::Array<juce::File> all() const
        {
            return { folder.getChildFile ("fifo" + Globals::PresetExtention),
                     folder.getChildFile ("socket" + Globals::PresetExtention),
                     folder.getChildFile ("folder" + Globals::PresetExtention) };
        }

        juce::File folder;
        bool fifoMade = false;
        std::unique_ptr<BoundSocket> socket;
    };

    // sort(false) sorts with letter case taken into account, so expected arrays can be written in
    // that order whatever order the listing returns. For example, "Sub" sorts before
    // "folder.R46Preset" because upper-case letters come first.
    juce::StringArray fileNames (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;

        for (const auto& f : files)
            names.add (f.getFileName());

        names.sort (false);
        return names;
    }
}

TEST (NotAFile, FifosSocketsAndFoldersNamedLikePresetsAreNeverListedNorOpened)
{
    const auto folder = freshPresetsFolder();
    NotFiles top (folder), inner (folder.getChildFile ("Sub"));
    // ASSERT, not EXPECT: without a real FIFO and a bound socket, the checks below would prove
    // nothing.
    ASSERT_TRUE (top.fifoMade && inner.fifoMade);
    ASSERT_TRUE (top.socket->bound && inner.socket->bound);
    writePreset (folder.getChildFile ("Good" + Globals::PresetExtention), stateText (paramXml (pThresholdSldr, "-3")));

    {
        hostile::Watchdog watchdog (30, "listing and reading things that are not files");

        // Only the regular file counts as a file. The folder named like a preset lands among the
        // folders, and the FIFO and socket land in neither list.
        EXPECT_EQ (fileNames (platform::listFolder (folder).files), juce::StringArray ("Good.R46Preset"));
        EXPECT_EQ (fileNames (platform::listFolder (folder).folders), juce::StringArray ({ "Sub", "folder.R46Preset" }));
        EXPECT_EQ (fileNames (PresetManager::fillTheFileArray (folder, {})), juce::StringArray ("Good.R46Preset"));
        // The inner folder holds only the three special items, so its file list must be empty.
        EXPECT_TRUE (platform::listFolder (inner.folder).files.isEmpty());

        for (const auto& thing : top.all())
        {
            juce::MemoryBlock bytes;
            // Each of the three must be refused at the raw read, at the parse, and by the
            // regular-file test.
            EXPECT_FALSE (StateBlob::readFile (thing, bytes)) << thing.getFileName();
            EXPECT_EQ (StateBlob::parseFile (thing), nullptr) << thing.getFileName();
            EXPECT_FALSE (platform::isRegularFile (thing));
        }

        // A link to a FIFO is no file either.
        ASSERT_TRUE (top.all()[0].createSymbolicLink (folder.getChildFile ("link" + Globals::PresetExtention), true));
        // The link points at the FIFO, so it must not be listed even though its own name ends in
        // the preset extension.
        EXPECT_EQ (fileNames (PresetManager::fillTheFileArray (folder, {})), juce::StringArray ("Good.R46Preset"));
    }
}

TEST (NotAFile, InstanceCreationAndTheThemeWalkPassThemBy)
{
    const auto folder = freshPresetsFolder();
    NotFiles top (folder), inner (folder.getChildFile ("Sub"));
    ASSERT_TRUE (top.fifoMade && inner.fifoMade);
    // The Good preset in Sub already holds a theme entry, so the walk has a preset to write into
    // below the special files.
    writePreset (folder.getChildFile ("Sub/Good" + Globals::PresetExtention), stateText (paramXml (pThresholdSldr, "-3") + entryXml (Globals::pThemeOpt, "0")));

    GlobalOption::Outcome outcome;

    {
        hostile::Watchdog watchdog (60, "instance creation and theme walk beside FIFOs");
        PluginProcessor processor;
        finishPresetUpkeep (processor);
        // The walk runs over the whole tree, including both sets of FIFO, socket and folder,
        // inside the watchdog scope.
        outcome = GlobalOption::writeIntoTree (folder, "1", Globals::pThemeOpt, Globals::pEXTRATree, "0");
    }

    // 2 is the Default preset made at start-up plus Sub/Good; none of the six special items is
    // counted as written or as failed.
    EXPECT_EQ (outcome.written, 2) << "the Default preset the start made, and Sub/Good";
    EXPECT_EQ (outcome.failed, 0);

    for (const auto* set : { &top, &inner })
        for (const auto& thing : set->all())
            EXPECT_TRUE (platform::isOccupied (thing)) << thing.getFullPathName();

    struct stat info = {};
    // lstat does not follow links, so this proves the FIFO entry itself is still a FIFO and was
    // not swapped for a regular file.
    ASSERT_EQ (::lstat (top.all()[0].getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}
