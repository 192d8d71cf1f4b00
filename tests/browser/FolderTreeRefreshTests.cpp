/*
 * Exercises how folder items record and restore which branches are open, and how a refresh
 * rebuilds the tree from disk. Openness state is XML of OPEN and CLOSED elements whose ids are
 * full folder paths. refreshWholeTreeAndSelect works at once, while refreshEntireTreeAsyncSelect
 * posts its work, which treetest::runPostedCalls then runs. The refresh tests check that closed
 * folders stay closed, new folders appear, exactly one target ends up selected and the owning
 * panel is resized. They also check that posted work finds nothing to touch once the tree, its
 * panel or its owner view is gone.
 */
#include "FolderTreeFixture.h"

using treetest::BrowserTree;
using treetest::childNames;
using treetest::findChild;
using Openness = MTreeViewItem::Openness;

namespace
{
    // A null state prints as "null", which the table expects when nothing has been closed.
    juce::String asText (const std::unique_ptr<juce::XmlElement>& state, const juce::File& presets)
    {
        if (state == nullptr)
            return "null";

        // Ids are full paths; the table reads better relative to the preset folder.
        return state->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
            .replace (presets.getFullPathName() + "/", "")
            .replace (presets.getFullPathName(), "P");
    }
}

TEST (FolderTreeOpenness, StateRecordsWhatIsClosed)
{
    struct Row
    {
        const char* closed;
        const char* expected;
    };

    // Each row names a folder to close by its path below the preset folder, "." for the presets
    // root itself and "" for none. The expected XML nests OPEN elements only along the path down
    // to the closed folder; open siblings such as x are left out.
    const Row rows[] = {
        { "", "null" },
        { "a/b", R"(<OPEN id="P"><OPEN id="a"><CLOSED id="a/b"/></OPEN></OPEN>)" },
        { "a/b/c", R"(<OPEN id="P"><OPEN id="a"><OPEN id="a/b"><CLOSED id="a/b/c"/></OPEN></OPEN></OPEN>)" },
        { "x", R"(<OPEN id="P"><CLOSED id="x"/></OPEN>)" },
        { ".", R"(<CLOSED id="P"/>)" },
    };

    for (const auto& row : rows)
    {
        // A fresh folder and tree for each row, so one row's closing never carries into the next.
        const auto presets = treetest::makePresetFolder();
        treetest::makeFolders (presets, { "a/b/c/d", "x/y" });
        BrowserTree t (presets);

        if (juce::String (row.closed) == ".")
        {
            t.presetsRoot->setOpenness (Openness::opennessClosed);
        }
        else if (juce::String (row.closed).isNotEmpty())
        {
            auto* item = t.presetsRoot;

            // Walks down one folder name at a time from the presets root.
            for (const auto& name : juce::StringArray::fromTokens (row.closed, "/", {}))
                item = findChild (*item, name);

            item->setOpenness (Openness::opennessClosed);
        }

        EXPECT_EQ (asText (t.presetsRoot->getOpennessState(), presets), row.expected) << row.closed;
    }
}

TEST (FolderTreeOpenness, RestoringMatchesIdsAndIgnoresTheCaseOfTags)
{
    const auto presets = treetest::makePresetFolder();
    treetest::makeFolders (presets, { "a/b", "x/y", "z/w" });
    BrowserTree t (presets);
    auto* a = findChild (*t.presetsRoot, "a");
    auto* x = findChild (*t.presetsRoot, "x");
    auto* z = findChild (*t.presetsRoot, "z");
    x->setOpenness (Openness::opennessClosed);
    z->setOpenness (Openness::opennessClosed);

    const auto id = [&presets] (const char* path) { return presets.getChildFile (path).getFullPathName(); };
    // The state mixes lowercase, mixed-case and uppercase tags, an id for a folder that does not
    // exist, and an unknown tag naming x, which is closed. Folder a, open until now, is named by
    // the mixed-case Closed tag.
    const auto state = juce::parseXML ("<open id=\"" + id ("") + "\"><Closed id=\"" + id ("a") + "\"/>"
                                                                                                 "<CLOSED id=\""
                                       + id ("gone") + "\"/><other id=\"" + id ("x") + "\"/></open>");
    t.presetsRoot->restoreOpennessState (*state);

    EXPECT_FALSE (a->isOpen()) << "lower- and mixed-case tags apply";
    EXPECT_FALSE (x->isOpen()) << "an unknown tag changes nothing";
    // z was closed before restoring; because the state does not mention it, it returns to
    // opennessDefault, which here means open.
    EXPECT_EQ (z->getOpenness(), Openness::opennessDefault) << "a child the state does not name goes back to default";
    EXPECT_TRUE (z->isOpen());
}

TEST (FolderTreeOpenness, WithoutDefaultOpennessOnlyOpenItemsAreRecorded)
{
    treetest::PlainTree t;
    // With the tree's default closed, only folders that are open differ from it and get recorded.
    t.tree.setDefaultOpenness (false);
    auto* a = t.root.add ("a");
    a->add ("a1");
    // Opening the root alone still records no child, since a, left at its default, is closed.
    t.root.setOpenness (Openness::opennessOpen);

    EXPECT_EQ (t.root.getOpennessState()->getNumChildElements(), 0) << "a closed child is not recorded";

    a->setOpenness (Openness::opennessOpen);
    auto state = t.root.getOpennessState();
    ASSERT_EQ (state->getNumChildElements(), 1);
    EXPECT_EQ (state->getChildElement (0)->getTagName(), "OPEN");
}

TEST (FolderTreeRefresh, ImportRefreshShowsNewFoldersKeepsClosedOnesAndSelectsTheTarget)
{
    const auto presets = treetest::makePresetFolder();
    // "target" holds one folder that will be closed and one left open, each with a child so that
    // both can open.
    treetest::makeFolders (presets, { "target/closed/x", "target/open/y", "other" });
    BrowserTree t (presets);

    auto* target = findChild (*t.presetsRoot, "target");
    findChild (*target, "closed")->setOpenness (Openness::opennessClosed);
    // A folder created after the tree was built, which only the refresh can show.
    treetest::makeFolders (presets, { "target/new/deeper" });
    // Selections and resize counts are cleared so the checks below count only what the refresh
    // itself does.
    t.selections.clear();
    t.panel.resizedCalls = 0;

    target->refreshWholeTreeAndSelect (target->folder);

    // Children come back sorted by name, the new folder among them.
    EXPECT_EQ (childNames (*target), juce::StringArray ("closed", "new", "open"));
    EXPECT_FALSE (findChild (*target, "closed")->isOpen());
    // The new folder and its child appear open, while "closed" keeps the state it had before the
    // refresh.
    EXPECT_TRUE (findChild (*target, "new")->isOpen());
    EXPECT_EQ (childNames (*findChild (*target, "new")), juce::StringArray ("deeper"));
    EXPECT_TRUE (target->isSelected());
    EXPECT_EQ (t.tree.getNumSelectedItems(), 1);
    EXPECT_EQ (t.selections, juce::StringArray (target->folder.getFullPathName())) << "onSelect once";
    EXPECT_EQ (t.panel.resizedCalls, 1) << "the panel sizes the new rows at once";
}

TEST (FolderTreeRefresh, AsyncRefreshShowsAFolderMovedOnDiskAndSelectsItsTarget)
{
    const auto presets = treetest::makePresetFolder();
    treetest::makeFolders (presets, { "src/moved/inner", "dst", "closed/x" });
    BrowserTree t (presets);

    findChild (*t.presetsRoot, "closed")->setOpenness (Openness::opennessClosed);
    findChild (*t.presetsRoot, "src")->setSelected (true, true);
    // The move happens on disk only; the source folder's item still lists "moved" until a refresh.
    ASSERT_TRUE (presets.getChildFile ("src/moved").moveFileTo (presets.getChildFile ("dst/moved")));

    findChild (*t.presetsRoot, "dst")->refreshEntireTreeAsyncSelect (presets.getChildFile ("dst"));
    EXPECT_EQ (childNames (*findChild (*t.presetsRoot, "src")), juce::StringArray ("moved")) << "nothing happens before the call runs";

    t.selections.clear();
    t.panel.resizedCalls = 0;
    // Counters are reset after posting and before running, so they count the posted refresh alone.
    treetest::runPostedCalls();

    auto* dst = findChild (*t.presetsRoot, "dst");
    EXPECT_EQ (childNames (*findChild (*t.presetsRoot, "src")), juce::StringArray());
    EXPECT_EQ (childNames (*dst), juce::StringArray ("moved"));
    EXPECT_EQ (childNames (*findChild (*dst, "moved")), juce::StringArray ("inner"));
    EXPECT_TRUE (dst->isSelected());
    EXPECT_EQ (t.tree.getNumSelectedItems(), 1);
    EXPECT_EQ (t.selections, juce::StringArray (dst->folder.getFullPathName()));
    EXPECT_FALSE (findChild (*t.presetsRoot, "closed")->isOpen());
    // This check allows more than one resize, unlike the synchronous refresh's exactly one.
    EXPECT_GE (t.panel.resizedCalls, 1);
}

TEST (FolderTreeRefresh, PostedWorkSkipsATreeOrPanelDestroyedBeforeItRuns)
{
    const auto presets = treetest::makePresetFolder();
    treetest::makeFolders (presets, { "a/b", "c" });

    {
        // The tree lives on the heap so it can be destroyed while its refresh is still posted; the
        // test passes if the posted call then runs without touching it.
        auto t = std::make_unique<BrowserTree> (presets);
        auto* a = findChild (*t->presetsRoot, "a");
        a->setOpenness (Openness::opennessClosed);
        a->setOpenness (Openness::opennessOpen);
        a->refreshEntireTreeAsyncSelect (presets.getChildFile ("c"));
        t.reset();
        treetest::runPostedCalls();
    }

    {
        BrowserTree t (presets);
        auto panel = std::make_unique<treetest::CountingPanel>();
        // Adding the tree to this panel takes it out of the fixture's own panel, so only this
        // panel could be resized.
        panel->addAndMakeVisible (t.tree);

        auto* a = findChild (*t.presetsRoot, "a");
        a->setOpenness (Openness::opennessClosed);
        a->setOpenness (Openness::opennessOpen);
        a->refreshEntireTreeAsyncSelect (presets.getChildFile ("c"));
        // Destroying the panel leaves the tree without a parent when the posted call runs: the
        // refresh and selection still happen, but no panel is resized, the fixture's one included.
        panel.reset();
        t.panel.resizedCalls = 0;
        treetest::runPostedCalls();

        EXPECT_TRUE (findChild (*t.presetsRoot, "c")->isSelected()) << "the tree still refreshes";
        EXPECT_EQ (t.panel.resizedCalls, 0);
    }

    // Without an owner view nothing is posted or touched.
    MTreeViewItem loose (presets, nullptr);
    loose.refreshEntireTreeAsyncSelect (presets);
    loose.refreshWholeTreeAndSelect (presets);
    treetest::runPostedCalls();
    EXPECT_EQ (loose.getNumSubItems(), 0);
}

TEST (FolderTreeRefresh, ARootWithFewerThanTwoChildrenOnlyRelaysThePanel)
{
    const auto presets = treetest::makePresetFolder();
    treetest::CountingPanel panel;
    treetest::PlainTree t;
    // The tree moves from the fixture's panel into a CountingPanel owned by the test, whose resize
    // count is checked.
    t.panel.removeChildComponent (&t.tree);
    panel.addAndMakeVisible (t.tree);
    // With a single child under the root, the posted refresh resizes the panel and selects
    // nothing.
    auto* only = t.root.add ("only");

    only->refreshEntireTreeAsyncSelect (presets);
    treetest::runPostedCalls();

    EXPECT_EQ (panel.resizedCalls, 1);
    EXPECT_FALSE (only->isSelected());
}
