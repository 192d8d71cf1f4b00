// The preset browser's folder tree where the open browser shows it, over each
// theme's full background at the editor's 962 x 411:
// build/review/browser-tree-dark.png and browser-tree-bright.png.
// A fixture hierarchy with the Favorites node, a selected folder, a closed
// folder, a long name ending in an ellipsis and a drop highlight over a folder.

#include "ReviewSheet.h"

#include "PictureSeam.h"
#include "browser/FavoritesTreeItem.h"
#include "browser/LookAndFeel_MTree.h"
#include "browser/MPresetManager.h"
#include "browser/MTreeView.h"
#include "browser/SuperRootItem.h"

#include <memory>

namespace
{
    // Takes drops, as folders will once presets can be moved by drag and drop;
    // here only so that the sheet can show the drop highlight.
    struct DropTargetItem : public MTreeViewItem
    {
        using MTreeViewItem::MTreeViewItem;
        bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override { return true; }
    };

    // The open browser's place, background and tree geometry, sizing the rows
    // on every layout as the browser panel does.
    struct BrowserStandIn : public juce::Component
    {
        BrowserStandIn()
        {
            setInterceptsMouseClicks (false, true);
        }

        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.fillRect (0, (int) (0.1f * (float) getHeight()), getWidth(), getHeight());
        }

        void paintOverChildren (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0xb2));
            g.drawRect (0, nameButtonHeight(), getWidth(), getHeight(), 1);
        }

        int nameButtonHeight() const { return (int) ((float) getHeight() * 22.5f / 244.5f); }

        void resized() override
        {
            if (tree == nullptr)
                return;

            const auto w = (float) getWidth();
            const auto h = (float) getHeight();
            const auto n = nameButtonHeight();
            tree->setBounds (0, n, (int) (0.5f * w), getHeight() - 2 * n);
            tree->setIndentSize ((int) (0.03f * w));

            if (auto* root = tree->getRootItem())
            {
                MPresetManager::forEachSubtree (*root, [&] (MTreeViewItem& item) {
                    item.itemHeight = (int) (0.08f * h);
                    item.itemWidth = (int) (0.3f * w + (float) (tree->getIndentSize() * item.getNumAncestors()));
                });
            }
        }

        MTreeView* tree = nullptr;
    };

    juce::File makeFixture()
    {
        auto presets = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getNonexistentChildFile ("tree-review", "")
                           .getChildFile ("Presets");

        for (auto* path : { "Drums/Kick", "Drums/Snare", "Vocals/Lead", "Vocals/Backing",
                            "A very long folder name that never fits in its row", "Track 2", "Track 10", "Mixes" })
            presets.getChildFile (path).createDirectory();

        return presets;
    }

    MTreeViewItem* findItem (MTreeViewItem& root, const juce::File& folder)
    {
        MTreeViewItem* found = nullptr;
        MPresetManager::forEachSubtree (root, [&] (MTreeViewItem& item) {
            if (found == nullptr && item.folder == folder)
                found = &item;
        });
        return found;
    }

    juce::Image drawOverBackground (int backgroundNumber, const juce::File& presets)
    {
        BrowserStandIn browser;
        LookAndFeel_MTree look;
        MTreeView tree;
        tree.setRootItemVisible (true);
        tree.setDefaultOpenness (true);
        tree.setLookAndFeel (&look);

        SuperRootItem superRoot;
        const auto noteFolder = [] (const juce::File&) {};
        auto* favorites = new FavoritesTreeItem (presets, noteFolder);
        auto* presetsRoot = new MTreeViewItem (presets, noteFolder);
        superRoot.addSubItem (favorites, 0);
        superRoot.addSubItem (presetsRoot, 1);
        tree.setRootItem (&superRoot);
        tree.setRootItemVisible (false);
        presetsRoot->itemOpennessChanged (true);

        // The folder that takes the drop replaces its plain item.
        auto* plainMixes = findItem (*presetsRoot, presets.getChildFile ("Mixes"));
        const auto mixesIndex = plainMixes->getIndexInParent();
        delete presetsRoot->subItems.removeAndReturn (mixesIndex);
        auto* mixes = new DropTargetItem (presets.getChildFile ("Mixes"), noteFolder);
        presetsRoot->addSubItem (mixes, mixesIndex);

        tree.setColour (juce::TreeView::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xe6));
        browser.tree = &tree;
        browser.addAndMakeVisible (tree);
        browser.setBounds (240, 3, 481, 196);
        review::runPostedCalls();

        findItem (*presetsRoot, presets.getChildFile ("Vocals"))->setOpenness (MTreeViewItem::Openness::opennessClosed);
        findItem (*presetsRoot, presets.getChildFile ("Drums/Snare"))->setSelected (true, true);
        review::runPostedCalls();
        browser.resized();
        review::runPostedCalls();

        const auto mixesRow = mixes->getItemPosition (true);
        tree.itemDragMove ({ juce::var ("review"), nullptr, { mixesRow.getX() + 30, mixesRow.getY() + mixes->itemHeight / 2 } });

        // The editor's background at its design size, the browser at its place over it.
        review::EditorBackdrop editor (backgroundNumber);
        auto image = review::snapshot (editor);
        juce::Graphics (image).drawImageAt (review::snapshot (browser), browser.getX(), browser.getY());

        tree.setRootItem (nullptr);
        tree.setLookAndFeel (nullptr);
        return image;
    }

    const review::Registration registration ("browser-tree", [] (const juce::File& output) {
        PictureSeam realPictures (false);
        const auto presets = makeFixture();

        review::writePng (drawOverBackground (16, presets), output, "browser-tree-dark.png");
        review::writePng (drawOverBackground (71, presets), output, "browser-tree-bright.png");

        presets.getParentDirectory().deleteRecursively();
    });
}
