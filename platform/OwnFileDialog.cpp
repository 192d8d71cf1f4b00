/*
 * Runs a FileDialogPanel inside a modal document window and turns the panel's choose and cancel
 * signals into a single callback. The panel is a member shown as non-owned content, so the
 * destructor detaches it before the member is destroyed. finish refuses a second answer and
 * delivers the file later, from the message loop.
 */
#include "platform/OwnFileDialog.h"

namespace platform
{
    OwnFileDialog::OwnFileDialog (Purpose purpose, const juce::String& title, const juce::File& start, const juce::String& pattern,
                                  SaveDialogCallback callback)
        : juce::DocumentWindow (title, juce::Colours::darkgrey, juce::DocumentWindow::closeButton),
          content (purpose, start, pattern),
          onChosen (std::move (callback))
    {
        content.onChosen = [this] (const juce::File& chosen) { finish (chosen); };
        content.onCancel = [this] { finish ({}); };

        setUsingNativeTitleBar (true);
        setContentNonOwned (&content, true);
        setResizable (true, false);
        setResizeLimits (360, 260, 1600, 1200);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
        // The true argument brings the window to the front. Keyboard focus then goes to the
        // panel's child whose ID is "name".
        enterModalState (true);
        content.findChildWithID ("name")->grabKeyboardFocus();
    }

    OwnFileDialog::~OwnFileDialog()
    {
        exitModalState (0);
        clearContentComponent();
    }

    void OwnFileDialog::closeButtonPressed()
    {
        finish ({});
    }

    // The answer comes from the message loop, not from inside the click that
    // gave it: the receiver may delete the dialog.
    void OwnFileDialog::finish (const juce::File& chosen)
    {
        if (answered)
            return;

        answered = true;
        exitModalState (0);
        setVisible (false);

        juce::MessageManager::callAsync ([safeThis = SafePointer<juce::Component> (this), chosen] {
            auto* self = dynamic_cast<OwnFileDialog*> (safeThis.getComponent());

            if (self == nullptr || ! self->onChosen)
                return;

            // Moved out and cleared before the call, so the callback runs at most once even if it
            // deletes the dialog.
            const auto callback = std::move (self->onChosen);
            self->onChosen = nullptr;
            callback (chosen);
        });
    }
}
