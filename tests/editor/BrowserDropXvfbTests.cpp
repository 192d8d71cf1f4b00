// A folder dropped in the browser's tree onto a folder that already holds one
// of its name: the drop ends in a box, and the drag image must be gone by then. Runs with the other on-screen tests on a virtual screen;
// without a display it skips.

#include "presets/PresetFormat.h"
#include "support/OnScreen.h"
#include "support/XErrors.h"
#include "EditorTestSupport.h"
#include "support/MessagePump.h"

#include "platform/MessageBox.h"

#include <cstdlib>

namespace
{
    // The centre of the tree row that shows folder, in the window's coordinates.
    juce::Point<float> rowCentre (PluginEditor& editor, MPresetManager& browser, const juce::File& folder)
    {
        auto* item = MPresetManager::findItemForDir (browser.tree.getRootItem(), folder);

        if (item == nullptr)
            return {};

        const auto row = item->getItemPosition (true);
        return editor.getLocalPoint (&browser.tree, row.getCentre()).toFloat();
    }
}

TEST (PluginEditorXvfb, ADropThatEndsInABoxLeavesNoDragImageBehind)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "needs a display";

    testenv::ignoreXErrors();
    editortest::Window window ([] (PluginProcessor& p) {
        for (const auto* path : { "Drums/Kick", "Archive/Drums/Old" })
            statetest::writePreset (p.presetsFolder.getChildFile (juce::String (path) + Globals::PresetExtention),
                                    statetest::stateText (statetest::paramXml (pThresholdSldr, "-11")));
    });

    auto& editor = *window;
    auto& browser = testenv::showWithBrowserOpen (editor);

    const auto root = browser.presetsRoot;
    auto* archive = MPresetManager::findItemForDir (browser.tree.getRootItem(), root.getChildFile ("Archive"));
    ASSERT_NE (archive, nullptr);

    // The drag image as the framework leaves it at a drop: hidden, with a
    // snapshot of it fading out in its place.
    juce::Component dragImage;
    dragImage.setBounds (rowCentre (editor, browser, root.getChildFile ("Archive")).toInt().getX(), 60, 120, 20);
    editor.addAndMakeVisible (dragImage);
    const int childrenBefore = editor.getNumChildComponents();
    juce::Desktop::getInstance().getAnimator().fadeOut (&dragImage, 120);
    ASSERT_GT (editor.getNumChildComponents(), childrenBefore) << "the fading snapshot";

    juce::StringArray shown;
    bool fadingAtTheBox = true;
    int childrenAtTheBox = -1;

    platform::setMessageBoxForTesting ([&] (const juce::String& title, const juce::String& message) {
        shown.add (title + "|" + message);
        fadingAtTheBox = juce::Desktop::getInstance().getAnimator().isAnimating();
        childrenAtTheBox = editor.getNumChildComponents();
    });

    auto description = std::make_unique<juce::DynamicObject>();
    description->setProperty ("kind", "dir");
    description->setProperty ("path", root.getChildFile ("Drums").getFullPathName());
    const juce::DragAndDropTarget::SourceDetails details (juce::var (description.release()), &browser.tree, {});
    ASSERT_TRUE (archive->isInterestedInDragSource (details));
    archive->itemDropped (details, 0);
    platform::setMessageBoxForTesting ({});

    ASSERT_EQ (shown, juce::StringArray ("Move Folder|A folder with the same name already exists here."));
    EXPECT_FALSE (fadingAtTheBox);
    EXPECT_EQ (childrenAtTheBox, childrenBefore);
    EXPECT_TRUE (root.getChildFile ("Drums/Kick.R46Preset").existsAsFile());

    editor.removeChildComponent (&dragImage);
    editor.removeFromDesktop();
}
