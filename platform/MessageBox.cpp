#include "platform/MessageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
    namespace
    {
        MessageBoxFunction& replacement()
        {
            static MessageBoxFunction function;
            return function;
        }
    }

    void showMessageBox (const juce::String& title, const juce::String& message)
    {
        if (auto& function = replacement())
        {
            function (title, message);
            return;
        }

        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
    }

    void setMessageBoxForTesting (MessageBoxFunction function)
    {
        replacement() = std::move (function);
    }
}
