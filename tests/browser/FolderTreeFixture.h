/*
 * Shared helpers for the folder-tree tests: they make preset folders on disk, run posted messages,
 * deliver mouse presses and build two ready-made trees. BrowserTree wires an MTreeView the way the
 * browser panel does. It uses a hidden SuperRootItem holding the favourites node and the presets
 * root over a real folder. PlainTree instead holds PlainItems that read no disk and record the
 * clicks and drops the tree passes to them. Both trees sit in a CountingPanel and detach their
 * root before the items go away, and tests call runPostedCalls after anything that posts work,
 * before inspecting the tree.
 */
#pragma once

#include <gtest/gtest.h>

#include "support/MessagePump.h"
#include "support/TestEnvironment.h"
#include "browser/FavoritesTreeItem.h"
#include "browser/LookAndFeel_MTree.h"
#include "browser/MTreeView.h"
#include "browser/SuperRootItem.h"

#include <initializer_list>
#include <memory>

namespace juce
{
    /* Lets gtest print StringArray values in failed comparisons as bracketed, bar-separated lists.
       It is defined in namespace juce so that gtest finds it by argument-dependent lookup. */
    inline void PrintTo (const StringArray& strings, std::ostream* os)
    {
        *os << "[" << strings.joinIntoString (" | ") << "]";
    }
}

namespace treetest
{
    /** Runs every call and update posted so far (and those they post). */
    inline void runPostedCalls()
    {
        /* Dispatches one message at a time and stops as soon as the queue is empty. The 100000 cap
           ends the loop even if a message keeps posting itself again. */
        for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    inline bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
    {
        /* True only when every channel, alpha included, is within tolerance. With a tolerance of
           3, an expected 0x80 matches anything from 0x7d to 0x83. */
        return std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance
               && std::abs (actual.getRed() - expected.getRed()) <= tolerance
               && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
               && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
    }

    /** A fresh preset folder inside the test's temporary home. */
    inline juce::File makePresetFolder()
    {
        /* getNonexistentChildFile picks a name not yet in use, so each call gets its own empty
           folder. */
        auto folder = juce::File (testenv::temporaryHome()).getNonexistentChildFile ("Presets", "");
        folder.createDirectory();
        return folder;
    }

    inline void makeFolders (const juce::File& root, std::initializer_list<const char*> relativePaths)
    {
        for (auto* path : relativePaths)
            ASSERT_TRUE (root.getChildFile (path).createDirectory().wasOk()) << path;
    }

    inline juce::StringArray childNames (const MTreeViewItem& item)
    {
        juce::StringArray names;

        /* Names come in subItems order, so the result shows the order in which the item sorted its
           children. */
        for (auto* child : item.subItems)
            names.add (child->folder.getFileName());

        return names;
    }

    inline MTreeViewItem* findChild (const MTreeViewItem& item, const juce::String& name)
    {
        /* Searches direct children only and returns the first exact, case-sensitive name match, or
           nullptr if there is none. */
        for (auto* child : item.subItems)
            if (child->folder.getFileName() == name)
                return child;

        return nullptr;
    }

    /** An item that reads no disk: its children are made by the test, and it
        records what the tree asks of it. */
    struct PlainItem : public MTreeViewItem
    {
        /* The item's folder lies under a path that does not exist, so nothing is found on disk.
           The marker flag alone decides mightContainSubItems. */
        explicit PlainItem (const juce::String& name, bool marker = false)
            : MTreeViewItem (juce::File ("/nonexistent-tree-test").getChildFile (name), nullptr),
              hasMarker (marker)
        {
        }

        /* Returns the new child so the test can build deeper levels under it. */
        PlainItem* add (const juce::String& name, bool marker = false)
        {
            auto* child = new PlainItem (name, marker);
            addSubItem (child);
            return child;
        }

        bool mightContainSubItems() override { return hasMarker; }
        /* Does nothing on opening, so the children the test added stay exactly as they were added. */
        void itemOpennessChanged (bool) override {}
        void paintItem (juce::Graphics&, int, int) override {}
        void itemClicked (const juce::MouseEvent& e) override { clickedAt.add (e.getPosition()); }
        bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override { return interested; }
        bool isInterestedInFileDrag (const juce::StringArray&) override { return interested; }
        void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int index) override { droppedAt.add (index); }
        void filesDropped (const juce::StringArray&, int index) override { filesDroppedAt.add (index); }

        /* Flags the test sets, and logs of what the tree called: the click positions and the
           insert index of each drop. */
        bool hasMarker = false;
        bool interested = true;
        juce::Array<juce::Point<int>> clickedAt;
        juce::Array<int> droppedAt, filesDroppedAt;
    };

    /** A press of the left button at this point of the tree (a double-click when clicks is 2). */
    inline void pressAt (MTreeView& tree, juce::Point<int> treePoint, int clicks = 1)
    {
        auto& content = *tree.getViewport()->getViewedComponent();
        /* Converts the point from the tree's coordinates into those of the viewed content
           component, which receives the events. */
        const auto p = content.getLocalPoint (&tree, treePoint).toFloat();
        const auto now = juce::Time::getCurrentTime();
        /* A left-button event whose click count is clicks. Its original and current positions are
           both p, and its times are both now. */
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p,
                                  juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &content, &content, now, p, now, clicks, false);

        /* Only a count of 2 goes to mouseDoubleClick. Any other count, 3 included, is delivered as
           a mouseDown. */
        if (clicks == 2)
            content.mouseDoubleClick (e);
        else
            content.mouseDown (e);
    }

    /** Stands in for the browser panel: the tree's parent, counting the
        relayouts the items ask it for. */
    struct CountingPanel : public juce::Component
    {
        void resized() override { ++resizedCalls; }
        int resizedCalls = 0;
    };

    /** The tree as the browser panel sets it up: hidden super root, the
        favourites node and the presets root, open by default, 240 x 160 with
        20-pixel rows and a 14-pixel indent. */
    struct BrowserTree
    {
        explicit BrowserTree (const juce::File& presetsFolder, int width = 240, int height = 160)
            : presets (presetsFolder)
        {
            /* The root is visible while the items are attached and hidden afterwards, matching the
               browser panel's setup. */
            tree.setRootItemVisible (true);
            tree.setDefaultOpenness (true);
            tree.setLookAndFeel (&look);

            /* Each folder the items report is appended to selections as a full path, for tests to
               compare. */
            auto callback = [this] (const juce::File& f) { selections.add (f.getFullPathName()); };
            superRoot = std::make_unique<SuperRootItem>();
            favorites = new FavoritesTreeItem (presetsFolder, callback);
            presetsRoot = new MTreeViewItem (presetsFolder, callback);
            /* Favourites go in at position 0 and the presets root at 1, so favourites shows first. */
            superRoot->addSubItem (favorites, 0);
            superRoot->addSubItem (presetsRoot, 1);
            tree.setRootItem (superRoot.get());
            tree.setRootItemVisible (false);
            /* Lists the presets folder now rather than waiting for the tree to open it. */
            presetsRoot->itemOpennessChanged (true);

            panel.addAndMakeVisible (tree);
            panel.setBounds (0, 0, width, height);
            tree.setBounds (0, 0, width, height);
            tree.setIndentSize (14);
            /* Runs whatever the setup posted, so tests start from a settled tree. */
            runPostedCalls();
        }

        ~BrowserTree()
        {
            /* The root is detached first, so the tree never holds a pointer into items that the
               super root's reset destroys. */
            tree.setRootItem (nullptr);
            superRoot.reset();
            tree.setLookAndFeel (nullptr);
        }

        void pressAt (juce::Point<int> treePoint, int clicks = 1) { treetest::pressAt (tree, treePoint, clicks); }

        /** The centre of the row that shows this item, in the tree's coordinates. */
        juce::Point<int> rowCentre (const MTreeViewItem& item) const
        {
            auto area = item.getItemPosition (true);
            /* A point 40 pixels in from the row's left edge and halfway down its height. */
            return { area.getX() + 40, area.getY() + item.itemHeight / 2 };
        }

        juce::File presets;
        CountingPanel panel;
        LookAndFeel_MTree look;
        MTreeView tree;
        std::unique_ptr<SuperRootItem> superRoot;
        FavoritesTreeItem* favorites = nullptr;
        MTreeViewItem* presetsRoot = nullptr;
        juce::StringArray selections;
    };

    /** A tree of PlainItems under a hidden root, open by default, indent 14. */
    struct PlainTree
    {
        explicit PlainTree (int width = 200, int height = 100)
        {
            tree.setDefaultOpenness (true);
            /* The root is a member of this struct, so the destructor detaches it from the tree
               before it is destroyed. */
            tree.setRootItem (&root);
            tree.setRootItemVisible (false);
            panel.addAndMakeVisible (tree);
            panel.setBounds (0, 0, width, height);
            tree.setBounds (0, 0, width, height);
            tree.setIndentSize (14);
        }

        ~PlainTree() { tree.setRootItem (nullptr); }

        /* Counts the row components the tree has made inside its viewport. */
        int numRowComponents() { return tree.getViewport()->getViewedComponent()->getNumChildComponents(); }

        CountingPanel panel;
        PlainItem root { "root" };
        MTreeView tree;
    };
}
