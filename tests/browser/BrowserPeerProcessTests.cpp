// Two processes on one preset folder and one settings file: a second process
// of this test binary stands for another Standalone or another host.

#include "presets/PresetFormat.h"
#include "support/FolderReads.h"
#include "support/MessagePump.h"
#include "support/PeerProcess.h"
#include "PresetBrowserFixture.h"

using namespace browsertest;
using testenv::PeerProcess;

namespace
{
    // The full gtest name of the test that a PeerProcess runs in the second process. The DISABLED_
    // prefix keeps gtest from running it in an ordinary run.
    const juce::String peerProcessTest { "BrowserPeer.DISABLED_ActsAsTheOtherProcess" };

    // Path of the preset with this index in the Stars folder, zero-padded to three digits. Index 7
    // gives P007 plus the preset extension, so the file names sort in index order.
    juce::File starred (int index)
    {
        return platform::presetsFolder().getChildFile ("Stars").getChildFile ("P" + juce::String (index).paddedLeft ('0', 3) + Globals::PresetExtention);
    }

    int storedStars()
    {
        // Counts the favourites stored in the settings file, reading them fresh on each call
        // rather than from any browser's list in memory.
        return BrowserSettings::readFavorites (*BrowserSettings::open()).size();
    }

    // Stars count..count+n-1 as fast as possible, or with a pause after each.
    void star (MPresetManager& browser, int first, int count, int pauseMs)
    {
        for (int i = first; i < first + count; ++i)
        {
            browser.listModel.setFavorite (starred (i));

            // The pause grows by i % 3, so a 4 ms pause gives 4, 5, 6, 4, ... milliseconds in
            // turn.
            if (pauseMs > 0)
                juce::Thread::sleep (pauseMs + i % 3);
        }
    }

    // One tick of the browser's watch, and the change messages it sends.
    void tick (MPresetManager& browser)
    {
        // Calls the browser's timer 0 directly instead of waiting for it. The assertion then
        // checks that the messages this posted were all dispatched.
        browser.timerCallback (0);
        ASSERT_TRUE (testpump::throughPosted());
    }
}

// Not a test of its own: what the other process does, by the role it is given.
TEST (BrowserPeer, DISABLED_ActsAsTheOtherProcess)
{
    // The role is split on whitespace: the first word picks the action and the remaining words are
    // its arguments.
    const auto words = juce::StringArray::fromTokens (PeerProcess::role(), false);

    // With no role, as when this test is merely run by name, there is nothing to act out.
    if (words.isEmpty())
        GTEST_SKIP() << "started by a test only";

    PluginProcessor processor;
    MPresetManager browser (processor);
    // The same size as the browser in the editor window.
    browser.setBounds (0, 0, 481, 196);
    browser.setPMVisibility (true);

    if (words[0] == "star")
    {
        // For star, the words give the first index, the count, the pause and the total expected
        // once both processes have finished.
        const int total = words[4].getIntValue();
        star (browser, words[1].getIntValue(), words[2].getIntValue(), words[3].getIntValue());

        // The other process's stars show here too.
        ASSERT_TRUE (testpump::until ([&] { return storedStars() >= total; }));
        // A tick makes this browser pick up the stored favourites, after which its list must hold
        // all of them.
        tick (browser);
        EXPECT_EQ (browser.listModel.favorites.size(), total);
    }
    else if (words[0] == "count")
    {
        EXPECT_EQ (browser.listModel.favorites.size(), words[1].getIntValue());
    }
    else if (words[0] == "saveas")
    {
        // For saveas, word 1 names the folder under the presets folder and word 2 the new preset.
        // The save goes through the button and the panel, as a user's would.
        browser.onFolderSelected (platform::presetsFolder().getChildFile (words[1]));
        browser.saveAsButton.onClick();
        browser.saveAsPanel.onConfirm (words[2]);
        EXPECT_TRUE (platform::presetsFolder().getChildFile (words[1]).getChildFile (words[2] + Globals::PresetExtention).existsAsFile());
    }
    else if (words[0] == "newfolder")
    {
        browser.onFolderSelected (platform::presetsFolder().getChildFile (words[1]));
        browser.newFolderButton.onClick();
        EXPECT_TRUE (platform::presetsFolder().getChildFile (words[1]).getChildFile ("New Folder").isDirectory());
    }

    browser.setPMVisibility (false);
}

TEST (BrowserPeers, StarsOfTwoProcessesAllSurviveAndShowInEveryBrowser)
{
    // The same race runs twice: with no pause both processes write as fast as they can, and with 4
    // ms they pause between stars.
    for (const int pauseMs : { 0, 4 })
    {
        SCOPED_TRACE (pauseMs == 0 ? "as fast as they can" : "with pauses");
        BrowserRig rig;

        // 101 presets: 0 to 49 for this process, 50 to 99 for the peer, and 100 for the star made
        // later.
        for (int i = 0; i < 101; ++i)
            statetest::writePreset (starred (i), statetest::stateText (statetest::paramXml (pThresholdSldr, "-10")));

        auto& browser = rig.open();
        browser.setPMVisibility (true);

        PeerProcess peer;
        // The peer stars 50 to 99 while this process stars 0 to 49, then waits until the settings
        // file holds all 100.
        ASSERT_TRUE (peer.start (peerProcessTest, "star 50 50 " + juce::String (pauseMs) + " 100"));
        star (browser, 0, 50, pauseMs);
        ASSERT_TRUE (peer.finishedWell()) << peer.output;

        // No star from either process is lost in the shared settings file, and the next tick shows
        // all of them in this browser.
        EXPECT_EQ (storedStars(), 100);
        tick (browser);
        EXPECT_EQ (browser.listModel.favorites.size(), 100);

        // A browser open since before all that stars once more: nothing is lost.
        browser.listModel.setFavorite (starred (100));
        EXPECT_EQ (storedStars(), 101);

        PeerProcess third;
        // A third process, opening fresh, must read all 101 stars from the settings file.
        ASSERT_TRUE (third.start (peerProcessTest, "count 101"));
        EXPECT_TRUE (third.finishedWell()) << third.output;
    }
}

TEST (BrowserPeers, WhatAnotherProcessSavesOrMakesInTheShownFolderShowsOnTheNextTickWithTheSelectionKept)
{
    BrowserRig rig;
    const auto b = rig.preset ("Set/B", -12.0f);
    rig.preset ("Set/C", -13.0f);
    auto& browser = rig.open();
    browser.presetNameButton.onClick();
    // Shows the Set folder and selects B, so later steps can check that the selection survives
    // changes to the folder.
    browser.rebuildTree (b.getParentDirectory());
    browser.presetList.selectRow (browser.listModel.indexOfFile (b));

    // The folder watch runs on timer 0, at least once a second.
    ASSERT_TRUE (browser.isTimerRunning (0));
    EXPECT_LE (browser.getTimerInterval (0), 1000);

    // Closed, the browser reads nothing of the folder, whatever changes in it.
    testenv::FolderReads reads;
    // From here on, counts the reads of the Set folder, keyed by folder name.
    ASSERT_TRUE (reads.watch (b.getParentDirectory()));
    browser.setPMVisibility (false);
    rig.preset ("Set/D", -14.0f);
    tick (browser);
    EXPECT_TRUE (reads.take().empty());
    browser.setPMVisibility (true);
    EXPECT_EQ (reads.take()["Set"], 1) << "opening lists the changed folder once";
    tick (browser);
    EXPECT_TRUE (reads.take().empty()) << "an unchanged folder is not read again";

    PeerProcess peer;
    ASSERT_TRUE (peer.start (peerProcessTest, "saveas Set Aardvark"));
    ASSERT_TRUE (peer.finishedWell()) << peer.output;

    tick (browser);
    // Aardvark sorts first and pushes B down a row. The selection must follow B rather than stay
    // on B's old row index.
    EXPECT_EQ (namesOf (browser.listModel.presetFiles), juce::StringArray ({ "Aardvark", "B", "C", "D" }));
    EXPECT_EQ (browser.presetList.getSelectedRow (0), browser.listModel.indexOfFile (b));
    EXPECT_EQ (browser.presetList.getNumSelectedRows(), 1);

    PeerProcess folderMaker;
    ASSERT_TRUE (folderMaker.start (peerProcessTest, "newfolder Set"));
    ASSERT_TRUE (folderMaker.finishedWell()) << folderMaker.output;

    tick (browser);
    // The tree's selected item must still be Set, now with the peer's new folder as its only
    // child, and B must still be selected in the list.
    auto* shown = browser.tree.getSelectedItem (0);
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->folder, b.getParentDirectory());
    ASSERT_EQ (shown->getNumSubItems(), 1);
    EXPECT_EQ (shown->getSubItem (0)->folder.getFileName(), "New Folder");
    EXPECT_EQ (browser.presetList.getSelectedRow (0), browser.listModel.indexOfFile (b));
}
