/*
 * Checks the two inline panels of MPresetManager, the question/notice panel and the name-entry
 * panel, against fixed expectations. The tests cover how the panels are built, where their buttons
 * and name field land at given sizes, and what the question panel paints. They also cover how
 * clicks and Return/Escape keys become onConfirm/onCancel calls or hide the panel. Clicks and keys
 * act through posted messages, so tests drain the queue with deliverPosted before checking. The
 * last test follows the name field's lifetime: it exists only while the panel shows and is
 * released only after its own key handling has returned.
 */
#include <gtest/gtest.h>

#include "support/MessagePump.h"
#include "browser/MPresetManager.h"
#include "support/BrowserTestSupport.h"

using Warning = MPresetManager::WarningInlinePanel;
using NamePanel = MPresetManager::SaveAsInlinePanel;

namespace
{
    using browsertest::utf8;

    // Clicks and keys reach the panels as posted messages, and what they do
    // may post more; deliver them, and what they post in turn.
    void deliverPosted()
    {
        // Three rounds deliver chains up to three posts deep, and a message posted in a fourth
        // round stays queued. ASSERT_TRUE here returns only from this helper, so a failed round is
        // reported but the calling test runs on.
        for (int depth = 0; depth < 3; ++depth)
            ASSERT_TRUE (testpump::throughPosted());
    }

    // The look-and-feel's textAreaSize must equal the button's size as floats. Bounds (200, 70,
    // 80, 25) give bottom-right (280, 95) minus top-left (200, 70), which is (80, 25). needsAttach
    // must have been set by the layout.
    void expectButtonPlaced (MToggleButton& button, LAFs::ButtonLAF& look, juce::Rectangle<int> bounds)
    {
        EXPECT_EQ (button.getBounds(), bounds);
        EXPECT_EQ (look.textAreaSize, bounds.getBottomRight().toFloat() - bounds.getTopLeft().toFloat());
        EXPECT_TRUE (look.needsAttach);
    }

    // A template lets one body check both panel types, which share the member names confirmButton,
    // cancelButton, confirmLAF and cancelLAF. The buttons are children of the panel and are
    // visible themselves while the panel is still hidden, and each button draws with its own
    // look-and-feel.
    template <typename Panel>
    void expectBuiltHidden (Panel& panel)
    {
        EXPECT_FALSE (panel.isVisible());
        EXPECT_EQ (panel.confirmButton.getButtonText(), utf8 ("\xe2\x9c\x94"));
        EXPECT_EQ (panel.cancelButton.getButtonText(), utf8 ("\xe2\x9c\x98"));
        EXPECT_EQ (panel.confirmButton.getTooltip(), "Save");
        EXPECT_EQ (panel.cancelButton.getTooltip(), "Cancel");
        EXPECT_EQ (&panel.confirmButton.getLookAndFeel(), &panel.confirmLAF);
        EXPECT_EQ (&panel.cancelButton.getLookAndFeel(), &panel.cancelLAF);
        EXPECT_EQ (panel.confirmLAF.buttonType, LAFs::ButtonLAF::textButton);
        EXPECT_EQ (panel.confirmButton.hitArea, juce::Rectangle<float> (0, 0, 1, 1));
        EXPECT_EQ (panel.confirmButton.getParentComponent(), &panel);
        EXPECT_TRUE (panel.confirmButton.isVisible());
    }
}

TEST (InlinePanels, StartHiddenWithACheckMarkAndACross)
{
    Warning warning;
    expectBuiltHidden (warning);
    EXPECT_FALSE (warning.noticeOnly);

    NamePanel name;
    expectBuiltHidden (name);
    EXPECT_EQ (name.nameEditor().getTextToShowWhenEmpty(), "Preset name");
    EXPECT_TRUE (name.nameEditor().isVisible());
    // Child index 0 is the back-most child, so both buttons sit above the field.
    EXPECT_EQ (name.getIndexOfChildComponent (&name.nameEditor()), 0);

    name.nameEditor().setText ("New Preset");
    // focusGained is called directly instead of moving real keyboard focus. "New Preset" has 10
    // characters, hence the range 0 to 10.
    name.nameEditor().focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (name.nameEditor().getHighlightedRegion(), juce::Range<int> (0, 10)) << "focus selects the whole name";
}

// At 400×100 each button is 80×25, a fifth of the width and a quarter of the height, on the row at
// y = 70. The check mark starts at the centre, x = 200, and the cross sits right beside it at x =
// 120. With noticeOnly, the single check mark is centred at x = 160, which is (400 − 80) / 2.
TEST (InlinePanels, QuestionAndNoticeLayouts)
{
    const struct
    {
        int width, height;
        bool noticeOnly;
        juce::Rectangle<int> confirm, cancel;
    } cases[] = {
        { 400, 100, false, { 200, 70, 80, 25 }, { 120, 70, 80, 25 } },
        { 400, 100, true, { 160, 70, 80, 25 }, {} },
        // The check mark's row is worked out in double, the cross's in single precision.
        { 400, 90, false, { 200, 62, 80, 22 }, { 120, 63, 80, 22 } },
        { 769, 195, false, { 384, 136, 153, 48 }, { 230, 136, 153, 48 } },
    };

    for (const auto& c : cases)
    {
        Warning panel;
        panel.setSize (c.width, c.height);
        panel.noticeOnly = c.noticeOnly;
        // setSize already ran a layout with the old flag, so resized is called again once
        // noticeOnly is set.
        panel.resized();

        expectButtonPlaced (panel.confirmButton, panel.confirmLAF, c.confirm);
        EXPECT_EQ (panel.cancelButton.isVisible(), ! c.noticeOnly);

        if (! c.noticeOnly)
            expectButtonPlaced (panel.cancelButton, panel.cancelLAF, c.cancel);
    }

    // A fresh panel is laid out in notice mode, then the flag is cleared without a layout.
    Warning panel;
    panel.setSize (400, 100);
    panel.noticeOnly = true;
    panel.resized();
    panel.noticeOnly = false;
    EXPECT_FALSE (panel.cancelButton.isVisible()) << "the flag takes effect at the next layout";
    panel.resized();
    EXPECT_TRUE (panel.cancelButton.isVisible());
}

// Paints the question panel into a 400×100 image and checks it by pixel colour. Near-white text
// must appear only in rows 30 to 49, with at least 100 such pixels. The light grey fill must reach
// both corners, and the expected dark blend must show below the text at (200, 80).
TEST (InlinePanels, MessageIsDrawnInItsBandOverTheDarkBackground)
{
    Warning panel;
    panel.setSize (400, 100);
    panel.message = "Overwrite the preset 'Bright Mix'?";

    juce::Image image (juce::Image::ARGB, 400, 100, true);
    {
        // The Graphics lives in its own scope, so its drawing is finished before any pixel is
        // read.
        juce::Graphics g (image);
        panel.paint (g);
    }

    int whiteInBand = 0, whiteOutside = 0;

    for (int y = 0; y < 100; ++y)
    {
        for (int x = 0; x < 400; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            // A pixel counts as white when red and green both exceed 0xf0; blue is not checked.
            if (pixel.getRed() > 0xf0 && pixel.getGreen() > 0xf0)
                (y >= 30 && y < 50 ? whiteInBand : whiteOutside) += 1;
        }
    }

    EXPECT_GT (whiteInBand, 100);
    EXPECT_EQ (whiteOutside, 0);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::lightgrey);
    EXPECT_EQ (image.getPixelAt (399, 99), juce::Colours::lightgrey);
    EXPECT_EQ (image.getPixelAt (200, 80), juce::Colours::black.overlaidWith (juce::Colours::darkgrey.withAlpha ((juce::uint8) 0x4c)));
}

// At 300×100 the field is (60, 20, 180, 20): a fifth of the width in, three fifths wide, a fifth
// of the height down and a fifth tall. Its font height of 15 is three quarters of the field's 20,
// as 13.5 is of 18 at 400×90. The button rows match the question panel's at the same size.
TEST (InlinePanels, NamePanelLayout)
{
    const struct
    {
        int width, height;
        juce::Rectangle<int> field, confirm, cancel;
        float fontHeight;
    } cases[] = {
        { 300, 100, { 60, 20, 180, 20 }, { 150, 70, 60, 25 }, { 90, 70, 60, 25 }, 15.0f },
        { 400, 90, { 80, 18, 240, 18 }, { 200, 62, 80, 22 }, { 120, 63, 80, 22 }, 13.5f },
    };

    for (const auto& c : cases)
    {
        NamePanel panel;
        panel.nameEditor().setText ("Typed before the layout");
        // Text is typed before any layout, and only setSize runs here, so the panel's own resized
        // must place everything.
        panel.setSize (c.width, c.height);

        EXPECT_EQ (panel.nameEditor().getBounds(), c.field);
        EXPECT_FLOAT_EQ (panel.nameEditor().getFont().getHeight(), c.fontHeight);
        expectButtonPlaced (panel.confirmButton, panel.confirmLAF, c.confirm);
        expectButtonPlaced (panel.cancelButton, panel.cancelLAF, c.cancel);
        EXPECT_TRUE (panel.cancelButton.isVisible());
    }
}

// With its callback set, the panel calls it and stays visible, and the name panel passes the
// field's text exactly, spaces and empty text included. With no onConfirm nothing happens and the
// panel stays up. With no onCancel, the cross or Escape hides the panel itself.
TEST (InlinePanels, ClicksAndKeysReachTheOwnerOrHideThePanel)
{
    enum Action
    {
        clickCheck,
        clickCross,
        pressReturn,
        pressEscape
    };

    const struct
    {
        bool namePanel;
        Action action;
        bool confirmSet, cancelSet;
        juce::String typed;
        juce::StringArray calls;
        bool visibleAfter;
    } cases[] = {
        { false, clickCheck, true, true, {}, { "confirm" }, true },
        { false, clickCheck, false, true, {}, {}, true },
        { false, clickCross, true, true, {}, { "cancel" }, true },
        { false, clickCross, true, false, {}, {}, false },
        { true, pressReturn, true, true, "", { "confirm:" }, true },
        { true, pressReturn, true, true, "  My Preset. ", { "confirm:  My Preset. " }, true },
        { true, pressReturn, false, true, "x", {}, true },
        { true, clickCheck, true, true, "Bright", { "confirm:Bright" }, true },
        { true, clickCheck, false, false, "Bright", {}, true },
        { true, pressEscape, true, true, "x", { "cancel" }, true },
        { true, pressEscape, true, false, "x", {}, false },
        { true, clickCross, true, true, "x", { "cancel" }, true },
        { true, clickCross, true, false, "x", {}, false },
    };

    for (const auto& c : cases)
    {
        juce::StringArray calls;
        Warning warning;
        NamePanel name;
        // Both panels are built each round and get the same callbacks; the casts pick which one
        // the action goes to.
        juce::Component& panel = c.namePanel ? (juce::Component&) name : (juce::Component&) warning;
        auto& confirmButton = c.namePanel ? name.confirmButton : warning.confirmButton;
        auto& cancelButton = c.namePanel ? name.cancelButton : warning.cancelButton;

        if (c.confirmSet)
        {
            warning.onConfirm = [&] { calls.add ("confirm"); };
            name.onConfirm = [&] (juce::String text) { calls.add ("confirm:" + text); };
        }

        if (c.cancelSet)
            warning.onCancel = name.onCancel = [&] { calls.add ("cancel"); };

        // The panel is shown first, so visibleAfter tells whether the action hid it.
        panel.setSize (400, 100);
        panel.setVisible (true);
        name.nameEditor().setText (c.typed);

        switch (c.action)
        {
            case clickCheck:
                confirmButton.triggerClick();
                break;
            case clickCross:
                cancelButton.triggerClick();
                break;
            case pressReturn:
                name.nameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                break;
            case pressEscape:
                name.nameEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                break;
        }

        deliverPosted();

        // Each failure is labelled with the panel kind, the Action value as a number and the typed
        // text in brackets.
        const auto label = juce::String (c.namePanel ? "name " : "warning ") + juce::String ((int) c.action) + " ["
                           + c.typed + "]";
        EXPECT_EQ (calls, c.calls) << label;
        EXPECT_EQ (panel.isVisible(), c.visibleAfter) << label;
    }
}

TEST (InlinePanels, TheNameFieldLivesOnlyWhileThePanelShows)
{
    juce::LookAndFeel_V4 look;
    NamePanel name;
    // The look-and-feel is set while no field exists, and the field made on showing must pick it
    // up.
    name.setNameLookAndFeel (&look);
    name.setSize (400, 100);
    EXPECT_FALSE (name.hasNameEditor()) << "a hidden panel holds no field";

    name.setVisible (true);
    ASSERT_TRUE (name.hasNameEditor()) << "never shown without it";
    auto& field = name.nameEditor();
    EXPECT_EQ (&field.getLookAndFeel(), &look);
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (80, 20, 240, 20)) << "placed when made";
    deliverPosted();
    EXPECT_TRUE (name.hasNameEditor()) << "kept while shown";

    // Escape hides the panel from inside the field's own key handling; the
    // field goes after that has returned.
    bool keptWhileHandling = false;
    name.onCancel = [&] {
        name.setVisible (false);
        // Read straight after hiding, while still inside the field's keyPressed, so the field must
        // still exist at this point.
        keptWhileHandling = name.hasNameEditor();
    };
    field.setText ("Typed");
    field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    deliverPosted();
    EXPECT_FALSE (name.isVisible());
    EXPECT_TRUE (keptWhileHandling) << "the field outlives its own key handling";
    EXPECT_FALSE (name.hasNameEditor()) << "let go once hidden";

    // Hidden and shown again before the release runs: the field stays.
    name.setVisible (true);
    // The text set here later proves that the kept field is the same object and not one made anew.
    name.nameEditor().setText ("Again");
    name.setVisible (false);
    name.setVisible (true);
    deliverPosted();
    ASSERT_TRUE (name.hasNameEditor());
    EXPECT_EQ (name.nameEditor().getText(), "Again");
    EXPECT_EQ (name.getIndexOfChildComponent (&name.nameEditor()), 0) << "beneath the buttons";
}
