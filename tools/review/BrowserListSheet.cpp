// The preset browser's list, buttons and inline panels where the open browser
// shows them, over each theme's full background at the editor's 962 x 411.
// build/review/browser-list-{dark,bright}.png: filled and hollow stars, a
// selected row, a long name ending in an ellipsis, the six bottom buttons
// ("Delete" disabled), the name button and both arrows off.
// browser-question-*, browser-notice-*, browser-name-*: each inline panel over
// the open browser, with both arrows drawn on.
// browser-arrows.png: the top row four times enlarged, arrows off and on, dark
// theme above bright.

#include "ReviewSheet.h"

#include "look/ButtonLAF.h"
#include "PictureSeam.h"
#include "browser/BrowserLayout.h"
#include "browser/MListBox.h"
#include "browser/MListBoxModel.h"
#include "browser/MPresetManager.h"
#include "browser/TreeEditorLAF.h"

#include <array>
#include <memory>

namespace
{
    using LAFs::ButtonLAF;

    // Chooses which inline panel show makes visible; draw also turns both arrows on for every
    // value except none.
    enum class Overlay
    {
        none,
        question,
        notice,
        name
    };

    // Pairs a button with its own ButtonLAF. The destructor detaches the look before the members
    // are destroyed, so the button never refers to a look that is gone.
    struct LookedButton
    {
        LookedButton (ButtonLAF::ButtonTypes type, const juce::String& text) : look (type, false, false)
        {
            button.setLookAndFeel (&look);
            button.setButtonText (text);
        }

        ~LookedButton() { button.setLookAndFeel (nullptr); }

        // The look is given the same size as the bounds, so that it draws its image at the
        // button's real size.
        void place (juce::Rectangle<int> bounds)
        {
            button.setBounds (bounds);
            look.setImageArea (bounds.getWidth(), bounds.getHeight());
        }

        ButtonLAF look;
        MToggleButton button;
    };

    // The open browser as its panel will lay it out: dimmed background, frame,
    // the list on the right half, the top row and the bottom row of buttons.
    struct BrowserStandIn : public juce::Component
    {
        explicit BrowserStandIn (const juce::File& presets)
        {
            setInterceptsMouseClicks (false, true);

            model.setDirectory (presets);
            // Two of the fixture's files are marked as favourites, so the list shows filled stars
            // for them and hollow stars for the rest.
            model.favorites.add (presets.getChildFile ("Bright Mix.R46Preset").getFullPathName());
            model.favorites.add (presets.getChildFile ("Drum Bus Glue.R46Preset").getFullPathName());
            // The model keeps a pointer to the list; it is set before setModel, so the model
            // already has it when the list first asks for rows.
            model.listBox = &list;
            // An alpha of 0xe6 (230 of 255) gives a nearly opaque black, the same fill that paint
            // uses for the tree area.
            list.setColour (juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xe6));
            list.setModel (&model);
            addAndMakeVisible (list);

            const char* texts[] = { "New Folder", "Save", "Save as", "Rename", "Delete", "Close" };

            // The button at index k is placed at layout.bottomRow[k] in resized and disabled
            // through BrowserLayout::remove, so the order of these texts has to match the layout's
            // indices.
            for (auto* text : texts)
                addAndMakeVisible (bottomRow.add (std::make_unique<LookedButton> (ButtonLAF::textButton, text))->button);

            bottomRow[BrowserLayout::remove]->button.setEnabled (false);

            addAndMakeVisible (nameButton.button);
            addAndMakeVisible (previous.button);
            addAndMakeVisible (next.button);

            // Added hidden: show makes at most one of them visible.
            for (auto* panel : std::initializer_list<juce::Component*> { &question, &notice, &namePanel })
                addChildComponent (panel);

            // Detached again in the destructor body, before editorLook and namePanel are
            // destroyed.
            namePanel.setNameLookAndFeel (&editorLook);
        }

        ~BrowserStandIn() override
        {
            namePanel.setNameLookAndFeel (nullptr);
            list.setModel (nullptr);
        }

        void paint (juce::Graphics& g) override
        {
            // The whole browser area is dimmed at 0.7 alpha, and the tree's half is then filled
            // with the list's darker black.
            const BrowserLayout layout (getWidth(), getHeight());
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.fillRect (layout.background);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xe6));
            g.fillRect (layout.tree);
        }

        // Drawn over the children, so the list and buttons cannot cover the frame.
        void paintOverChildren (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0xb2));
            g.drawRect (BrowserLayout (getWidth(), getHeight()).frame, 1);
        }

        void resized() override
        {
            const BrowserLayout layout (getWidth(), getHeight());
            nameButton.place (layout.presetName);
            previous.place (layout.previous);
            next.place (layout.next);

            for (auto* panel : std::initializer_list<juce::Component*> { &question, &notice, &namePanel })
                panel->setBounds (layout.inlinePanel);

            list.setBounds (layout.list);
            // Keeps the row height at 1 or more when the layout's rowHeight comes out as zero or
            // less.
            list.setRowHeight (juce::jmax (1, layout.rowHeight));

            for (int k = 0; k < BrowserLayout::numBottomButtons; ++k)
                bottomRow[k]->place (layout.bottomRow[(size_t) k]);
        }

        // The messages are set again on every call, then resized places the panels, and each
        // panel's own resized lays out the new message text.
        void show (Overlay overlay)
        {
            question.message = "Overwrite the preset 'Bright Mix'?";
            question.noticeOnly = false;
            notice.message = "Pick a preset to save!";
            notice.noticeOnly = true;
            question.setVisible (overlay == Overlay::question);
            notice.setVisible (overlay == Overlay::notice);
            namePanel.setVisible (overlay == Overlay::name);
            resized();
            question.resized();
            notice.resized();
        }

        MListBoxModel model;
        MListBox list;
        juce::OwnedArray<LookedButton> bottomRow;
        LookedButton nameButton { ButtonLAF::textButton, "Bright Mix" };
        LookedButton previous { ButtonLAF::arrowLeft, {} };
        LookedButton next { ButtonLAF::arrowRight, {} };
        MPresetManager::WarningInlinePanel question, notice;
        TreeEditorLAF editorLook;
        MPresetManager::SaveAsInlinePanel namePanel;
    };

    // Builds a fresh folder under the temp directory with eight preset files, each containing "x".
    // It includes "Track 2" and "Track 10" side by side, and one name too long for its row so the
    // list has to shorten it.
    juce::File makeFixture()
    {
        auto presets = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getNonexistentChildFile ("list-review", "")
                           .getChildFile ("Presets");
        presets.createDirectory();

        for (auto* name : { "Default", "Bright Mix", "Drum Bus Glue", "Track 2", "Track 10",
                            "A very long preset name that never fits in its row", "Vocal Air", "Wide Master" })
            presets.getChildFile (juce::String (name) + ".R46Preset").replaceWithText ("x");

        return presets;
    }

    juce::Image draw (int backgroundNumber, const juce::File& presets, Overlay overlay, float scale = 1.0f)
    {
        review::EditorBackdrop editor (backgroundNumber);

        BrowserStandIn browser (presets);
        editor.addAndMakeVisible (browser);
        browser.setBounds (240, 3, 481, 196);
        browser.show (overlay);
        // The row to select is looked up by file, so it follows wherever the model sorts "Track
        // 10".
        browser.list.selectRow (browser.model.indexOfFile (presets.getChildFile ("Track 10.R46Preset")));

        // The arrows are momentary; with no mouse to hold them, the toggle state shows their pressed frame.
        const auto arrowsOn = overlay != Overlay::none;
        for (auto* arrow : { &browser.previous, &browser.next })
        {
            // With no mouse to press them, the toggle state carries the pressed look: on with
            // momentaryImage 0, off with 1.
            arrow->look.momentaryImage = arrowsOn ? 0 : 1;
            arrow->button.setToggleState (arrowsOn, juce::dontSendNotification);
        }

        return review::snapshot (editor, scale);
    }

    juce::Image drawTopRows (const juce::File& presets)
    {
        constexpr float scale = 4.0f;
        // The top-row area scaled by 4: (350, 0, 262, 26) becomes (1400, 0, 1048, 104), so the
        // sheet is 1048 wide and 4 × 104 = 416 high.
        const auto row = (juce::Rectangle<float> (350.0f, 0.0f, 262.0f, 26.0f) * scale).toNearestInt();
        juce::Image sheet (juce::Image::RGB, row.getWidth(), row.getHeight() * 4, true);
        juce::Graphics g (sheet);
        int y = 0;

        // Rows are stacked in the order dark off, dark on, bright off, bright on, at y = 0, 104,
        // 208 and 312.
        for (auto background : { 16, 71 })
        {
            for (auto overlay : { Overlay::none, Overlay::question })
            {
                // The editor is rendered at 4 times its size, and only the top-row strip is cut
                // out of it.
                g.drawImageAt (draw (background, presets, overlay, scale).getClippedImage (row), 0, y);
                y += row.getHeight();
            }
        }

        return sheet;
    }

    const review::Registration registration ("browser-list", [] (const juce::File& output) {
        PictureSeam realPictures (false);
        const auto presets = makeFixture();

        const struct
        {
            Overlay overlay;
            const char* name;
        } sheets[] = {
            { Overlay::none, "list" },
            { Overlay::question, "question" },
            { Overlay::notice, "notice" },
            { Overlay::name, "name" },
        };

        for (const auto& sheet : sheets)
        {
            review::writePng (draw (16, presets, sheet.overlay), output, "browser-" + juce::String (sheet.name) + "-dark.png");
            review::writePng (draw (71, presets, sheet.overlay), output, "browser-" + juce::String (sheet.name) + "-bright.png");
        }

        review::writePng (drawTopRows (presets), output, "browser-arrows.png");
        // Deletes the parent, the unique "list-review" folder, so that the folder itself goes
        // along with the presets.
        presets.getParentDirectory().deleteRecursively();
    });
}
