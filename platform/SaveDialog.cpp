#include "platform/SaveDialog.h"

#include "platform/OwnSaveDialog.h"
#include "platform/SystemSaveDialog.h"

namespace platform
{
    namespace
    {
        SaveDialogFunction& replacement()
        {
            static SaveDialogFunction function;
            return function;
        }
    }

    // The framework's file chooser is never used: it makes its strings of
    // the chosen path, and of every name in the folders its own browser
    // lists, with a conversion that overruns its buffer on bytes that are no
    // UTF-8.
    void chooseFileToSave (std::unique_ptr<SaveDialog>& holder, const juce::String& title, const juce::File& start,
                           const juce::String& pattern, SaveDialogCallback onChosen)
    {
        holder.reset();

        if (auto& function = replacement())
        {
            function (title, start, pattern, std::move (onChosen));
            return;
        }

        holder = SystemSaveDialog::open (title, start, pattern, onChosen);

        if (holder != nullptr)
            return;

        // Without a screen there is nowhere to ask: the answer is no choice.
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            juce::MessageManager::callAsync ([onChosen = std::move (onChosen)] {
                if (onChosen)
                    onChosen ({});
            });
            return;
        }

        holder = std::make_unique<OwnSaveDialog> (title, start, pattern, std::move (onChosen));
    }

    void setSaveDialogForTesting (SaveDialogFunction function)
    {
        replacement() = std::move (function);
    }
}
