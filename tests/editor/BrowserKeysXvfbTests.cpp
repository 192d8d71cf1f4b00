// The browser's keys as a user meets them: the editor on a (virtual) screen,
// the focus where a click leaves it, each key delivered through the window.
// Runs with the other on-screen tests on a virtual screen; without a display it skips.

#include "presets/PresetFormat.h"
#include "support/OnScreen.h"
#include "support/XErrors.h"
#include "EditorTestSupport.h"
#include "support/MessagePump.h"

#include <cstdlib>

namespace
{
    enum class Focus
    {
        tree,
        list,
        nameBar,
        nameField
    };

    const char* focusName (Focus f)
    {
        switch (f)
        {
            case Focus::tree:
                return "tree";
            case Focus::list:
                return "list";
            case Focus::nameBar:
                return "name bar";
            case Focus::nameField:
                return "name field";
        }

        return "";
    }

    // Set/A and Set/B listed with A selected, Other/D on the cut clipboard; the
    // focus given as a click would give it.
    struct KeyRig
    {
        // The window's setup callback writes Set/A, Set/B and Other/D, each with threshold -11,
        // into the processor's preset folder before the editor exists. The browser therefore finds
        // them when it opens.
        explicit KeyRig (Focus focus)
            : window ([] (PluginProcessor& p) {
                  const auto folder = p.presetsFolder;
                  for (const auto* path : { "Set/A", "Set/B", "Other/D" })
                      statetest::writePreset (folder.getChildFile (juce::String (path) + Globals::PresetExtention),
                                              statetest::stateText (statetest::paramXml (pThresholdSldr, "-11")));
              })
        {
            testenv::ignoreXErrors();
            auto& editor = *window;
            // The editor is put on the desktop, shown and brought to the front. Its peer then
            // exists, and press can send keys through it.
            editor.addToDesktop (0);
            editor.setTopLeftPosition (40, 40);
            editor.setVisible (true);
            editor.toFront (true);
            // The condition is never met, so the pump runs to its limit of 200 and lets the new
            // window's messages be handled.
            testpump::until ([] { return false; }, 200);

            const auto root = browser().presetsRoot;
            a = root.getChildFile ("Set/A.R46Preset");
            d = root.getChildFile ("Other/D.R46Preset");
            // Clicking the name bar opens the browser. Rebuilding on A's folder lists Set.
            browser().presetNameButton.onClick();
            browser().rebuildTree (a.getParentDirectory());
            // A's bytes are kept before the threshold moves to -33. Any save of A then writes
            // different bytes, which outcome reports as "saved A".
            bytesOfA = a.loadFileAsString();
            statetest::setParameterValue (*window.processor, pThresholdSldr, -33.0f);

            // Only the tree case leaves the list with no row selected.
            if (focus != Focus::tree)
                browser().presetList.selectRow (browser().listModel.indexOfFile (a));

            // All three fields are set so the clipboard holds D as a file. A paste then moves D
            // out of Other, which outcome sees as D missing.
            browser().cutItem = d;
            browser().cutIsFolder = false;
            browser().hasCutItem = true;

            switch (focus)
            {
                case Focus::tree:
                    focusOn (browser().tree);
                    break;
                case Focus::list:
                    focusOn (browser().presetList);
                    break;
                case Focus::nameBar:
                    focusOn (browser().presetNameButton);
                    break;
                case Focus::nameField:
                    // The name-field case starts a rename so the panel's editor exists. Its text
                    // is set to "A" without notifying listeners, and the caret goes to the end, so
                    // a typed k gives "Ak".
                    browser().beginRenameSelectedFile();
                    focusOn (browser().renamePanel.nameEditor());
                    browser().renamePanel.nameEditor().setText ("A", juce::dontSendNotification);
                    browser().renamePanel.nameEditor().moveCaretToEnd();
                    break;
            }
        }

        // The destructor body runs before the members are destroyed, so the window leaves the
        // desktop while the editor still exists.
        ~KeyRig() { window->removeFromDesktop(); }

        MPresetManager& browser() { return window->mainPanel.presetManager; }

        // hasKeyboardFocus(false) requires the component itself to hold focus, not one of its
        // children. EXPECT rather than ASSERT lets the case still press its key and report.
        void focusOn (juce::Component& c)
        {
            c.grabKeyboardFocus();
            EXPECT_TRUE (testpump::until ([&] { return c.hasKeyboardFocus (false); })) << "the focus never arrived";
        }

        // The key goes through the peer as one from the window system would, so it reaches
        // whatever holds focus. Posted messages are then run so that asynchronous effects land
        // before outcome looks. A failed ASSERT here returns only from press.
        void press (const juce::KeyPress& key)
        {
            window->getPeer()->handleKeyPress (key);
            ASSERT_TRUE (testpump::throughPosted());
        }

        // What the key did, in the words of the table below.
        juce::String outcome (MPresetManager::SaveAsInlinePanel& field, const juce::String& treeBefore, int rowBefore)
        {
            // Effects are added in a fixed order and joined with ", ". The table's strings must
            // follow that order, as in "pasted D, row moved".
            juce::StringArray done;

            if (a.loadFileAsString() != bytesOfA)
                done.add ("saved A");

            // A cut is seen when the clipboard holds something other than D. It is reported by
            // file name, so cutting the folder gives "cut Set" and cutting the preset gives "cut
            // A.R46Preset".
            if (browser().hasCutItem && browser().cutItem != d)
                done.add ("cut " + browser().cutItem.getFileName());

            if (! d.exists())
                done.add ("pasted D");

            // If the tree had no selection before (empty name) and now has one, that also counts
            // as "tree moved".
            const auto* selected = browser().tree.getSelectedItem (0);
            if (selected != nullptr && selected->getUniqueName() != treeBefore)
                done.add ("tree moved");

            if (browser().presetList.getSelectedRow (0) != rowBefore)
                done.add ("row moved");

            // The field only counts while its panel is visible, and only when its text is no
            // longer "A".
            if (field.isVisible() && field.nameEditor().getText() != "A")
                done.add ("field " + field.nameEditor().getText());

            return done.isEmpty() ? "nothing" : done.joinIntoString (", ");
        }

        // window is destroyed last, after a, d and bytesOfA.
        editortest::Window window;
        juce::File a, d;
        juce::String bytesOfA;
    };
}

TEST (PluginEditorXvfb, TheBrowsersCommandKeysActWhereverTheFocusIsExceptInANameField)
{
    // Without a display nothing can receive focus, so the whole table is skipped.
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // commandModifier is JUCE's platform command key. The letter carries 'k' as its text character
    // so that a text field inserts it. The command keys carry none.
    const auto command = juce::ModifierKeys::commandModifier;
    const juce::KeyPress ctrlS ('s', command, 0), ctrlX ('x', command, 0), ctrlV ('v', command, 0);
    const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey), letter ('k', {}, 'k');

    struct Case
    {
        Focus focus;
        juce::KeyPress key;
        juce::String expected;
    };

    // The tree lists Set, its last folder, with no row selected: a cut takes
    // the listed folder. A paste selects what it moved.
    const Case table[] = {
        { Focus::tree, ctrlS, "nothing" },
        { Focus::tree, ctrlX, "cut Set" },
        { Focus::tree, ctrlV, "pasted D, row moved" },
        { Focus::tree, up, "tree moved" },
        { Focus::list, ctrlS, "saved A" },
        { Focus::list, ctrlX, "cut A.R46Preset" },
        { Focus::list, ctrlV, "pasted D, row moved" },
        { Focus::list, down, "row moved" },
        { Focus::nameBar, ctrlS, "saved A" },
        { Focus::nameBar, ctrlX, "cut A.R46Preset" },
        { Focus::nameBar, ctrlV, "pasted D, row moved" },
        { Focus::nameBar, down, "nothing" },
        { Focus::nameField, ctrlS, "nothing" },
        { Focus::nameField, ctrlX, "nothing" },
        { Focus::nameField, ctrlV, "nothing" },
        { Focus::nameField, down, "nothing" },
        { Focus::nameField, letter, "field Ak" },
    };

    // Each case builds a new rig on a fresh preset folder. A save, cut or paste in one case cannot
    // leak into the next.
    for (const auto& c : table)
    {
        SCOPED_TRACE (juce::String (focusName (c.focus)) + " + " + c.key.getTextDescription());
        KeyRig rig (c.focus);
        auto& browser = rig.browser();
        // press dereferences the peer, so a missing peer stops the test here.
        ASSERT_NE (rig.window->getPeer(), nullptr);

        // The selections are read after the rig has set the focus, so any selection change that
        // focusing caused is not counted as the key's effect.
        const auto* selected = browser.tree.getSelectedItem (0);
        const auto treeBefore = selected != nullptr ? selected->getUniqueName() : juce::String();
        const int rowBefore = browser.presetList.getSelectedRow (0);

        rig.press (c.key);
        EXPECT_EQ (rig.outcome (browser.renamePanel, treeBefore, rowBefore), c.expected);
    }
}
