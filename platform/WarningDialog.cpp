/*
 * Shows a warning either through a replacement function or as a modeless framework dialog.
 * setWarningDialogForTesting stores the replacement in a shared static, and showWarningDialog
 * checks it on every call before building a window.
 */
#include "platform/WarningDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
    namespace
    {
        // A function-local static built on first use, shared by the show and replace functions.
        WarningDialogFunction& warningReplacement()
        {
            static WarningDialogFunction function;
            return function;
        }
    }

    void showWarningDialog (const juce::String& title, const juce::String& message)
    {
        // A non-empty std::function tests true, so an empty one falls through to the real window.
        if (auto& function = warningReplacement())
        {
            function (title, message);
            return;
        }

        auto label = std::make_unique<juce::Label>();
        label->setText (message, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
        label->setSize (300, 200);

        juce::DialogWindow::LaunchOptions options;
        // release hands the label to the options, so the unique_ptr no longer deletes it.
        options.content.setOwned (label.release());
        options.dialogTitle = title;
        options.dialogBackgroundColour = juce::Colours::darkgrey;
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = true;
        // Returns at once; the window is shown asynchronously.
        options.launchAsync();
    }

    void setWarningDialogForTesting (WarningDialogFunction function)
    {
        warningReplacement() = std::move (function);
    }
}
