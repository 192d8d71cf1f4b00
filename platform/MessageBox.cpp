/*
 * Shows an information box or a Yes/No question through the framework's asynchronous alert
 * windows, unless a test has installed a replacement function. The replacements live in
 * function-local statics, so they exist from first use and every caller shares them.
 */
#include "platform/MessageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
    namespace
    {
        MessageBoxFunction& messageBoxReplacement()
        {
            static MessageBoxFunction function;
            return function;
        }

        QuestionFunction& questionReplacement()
        {
            static QuestionFunction function;
            return function;
        }
    }

    void showMessageBox (const juce::String& title, const juce::String& message)
    {
        // A drop that ends in a box leaves its drag image fading out on a
        // snapshot of its own; under the box nothing would paint it away.
        // Fades end at once, and the windows they were in repaint now.
        auto& animator = juce::Desktop::getInstance().getAnimator();

        if (animator.isAnimating())
        {
            // Passing true puts each animated component at its final place at once. Repainting
            // every desktop window's peer right away then clears the last faded snapshot before
            // the box covers it.
            animator.cancelAllAnimations (true);
            auto& desktop = juce::Desktop::getInstance();

            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* peer = desktop.getComponent (i)->getPeer())
                    peer->performAnyPendingRepaintsNow();
        }

        if (auto& function = messageBoxReplacement())
        {
            function (title, message);
            return;
        }

        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
    }

    void setMessageBoxForTesting (MessageBoxFunction function)
    {
        messageBoxReplacement() = std::move (function);
    }

    void askQuestion (const juce::String& title, const juce::String& message, std::function<void (bool yes)> answered)
    {
        if (auto& function = questionReplacement())
        {
            function (title, message, std::move (answered));
            return;
        }

        // Yes is the OK button, which gives a result of 1. No and closing the box give 0, so the
        // callback gets false.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, "Yes", "No", nullptr,
                                            juce::ModalCallbackFunction::create ([answered = std::move (answered)] (int result) {
                                                // A null callback is allowed: the box still shows,
                                                // and its answer is dropped.
                                                if (answered != nullptr)
                                                    answered (result == 1);
                                            }));
    }

    void setQuestionForTesting (QuestionFunction function)
    {
        questionReplacement() = std::move (function);
    }
}
