#include "platform/SaveDialog.h"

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

    void chooseFileToSave (std::unique_ptr<juce::FileChooser>& holder, const juce::String& title,
                           const juce::File& start, const juce::String& pattern, SaveDialogCallback onChosen)
    {
        holder.reset();

        if (auto& function = replacement())
        {
            function (title, start, pattern, std::move (onChosen));
            return;
        }

        holder = std::make_unique<juce::FileChooser> (title, start, pattern, true);

        const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                           | juce::FileBrowserComponent::warnAboutOverwriting;

        holder->launchAsync (flags, [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser) {
            if (onChosen)
                onChosen (chooser.getResult());
        });
    }

    void setSaveDialogForTesting (SaveDialogFunction function)
    {
        replacement() = std::move (function);
    }
}
