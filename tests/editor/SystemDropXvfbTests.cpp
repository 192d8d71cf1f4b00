// Presets dragged from a file manager onto the browser's tree arrive through
// the framework's own drag-and-drop peer, which decodes their names from the
// URIs before any code of ours runs. Names that are no text must still be
// copied in under their exact bytes. Runs with the other on-screen tests on a
// virtual screen; without a display it skips.

#include "support/MessagePump.h"
#include "support/NameBytes.h"
#include "support/SystemFileDrop.h"
#include "support/OnScreen.h"
#include "support/XErrors.h"
#include "EditorTestSupport.h"

#include "platform/DiskNames.h"
#include "platform/FileOperations.h"
#include "platform/MessageBox.h"
#include "presets/PresetFormat.h"

#include <cstdlib>
#include <dirent.h>
#include <map>
#include <set>

using namespace namebytes;

namespace
{
    std::set<std::string> namesByBytes (const juce::File& folder)
    {
        std::set<std::string> names;

        if (auto* dir = ::opendir (folder.getFullPathName().toRawUTF8()))
        {
            while (const auto* entry = ::readdir (dir))
                if (std::string (entry->d_name) != "." && std::string (entry->d_name) != "..")
                    names.insert (entry->d_name);

            ::closedir (dir);
        }

        return names;
    }
}

TEST (PluginEditorXvfb, PresetsDroppedFromTheSystemAreCopiedInUnderTheirExactNames)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "needs a display";

    testenv::ignoreXErrors();
    editortest::Window window;
    auto& editor = *window;
    auto& browser = testenv::showWithBrowserOpen (editor);

    const auto root = browser.presetsRoot;
    auto* rootRow = MPresetManager::findItemForDir (browser.tree.getRootItem(), root);
    ASSERT_NE (rootRow, nullptr);
    const auto at = browser.tree.localPointToGlobal (rootRow->getItemPosition (true).getCentre());

    // Escaped in the list as a file manager sends them; the framework's
    // decoder makes strings of bytes that are no UTF-8.
    const std::string preset = Globals::PresetExtention.toStdString();
    const std::vector<std::string> names {
        repeated ("\xc1\xbf", 60) + preset,
        "\x80" + preset,
        "x\xed\xa0\x80" + preset,
        "caf\xe9 \xc0\x80" + preset,
        "a+b c \xc3\xa9" + preset,
    };

    const auto outside = root.getParentDirectory().getChildFile ("dragged from outside");
    std::vector<std::string> paths;
    std::map<std::string, std::string> contents;

    for (const auto& name : names)
    {
        contents[name] = "content of " + name;
        makeFileWithBytes (outside, name, contents[name]);
        paths.push_back (pathOf (outside, name));
    }

    juce::StringArray boxes;
    platform::setMessageBoxForTesting ([&] (const juce::String& title, const juce::String& message) { boxes.add (title + "|" + message); });

    {
        testenv::SystemFileDrop drop (editor.getPeer()->getNativeHandle(), at.x, at.y, paths);
        EXPECT_TRUE (testpump::until ([&] { return drop.step(); })) << "the drop never finished";
    }

    // The framework delivers the files a message later.
    testpump::until ([&] { return namesByBytes (root).size() >= names.size(); });
    platform::setMessageBoxForTesting ({});

    const auto copied = namesByBytes (root);
    EXPECT_TRUE (boxes.isEmpty()) << boxes.joinIntoString ("\n");

    for (const auto& name : names)
    {
        const auto copy = contentAt (pathOf (root, name));
        EXPECT_EQ (copied.count (name), 1u) << testenv::SystemFileDrop::uriListOf ({ name });
        EXPECT_EQ (std::string (static_cast<const char*> (copy.getData()), copy.getSize()), contents[name])
            << testenv::SystemFileDrop::uriListOf ({ name });
    }

    editor.removeFromDesktop();
    platform::deletePermanently (outside);

    for (const auto& name : copied)
        platform::deletePermanently (platform::childOfDiskName (root, name));
}
