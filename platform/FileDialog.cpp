#include "platform/FileDialog.h"

#include "platform/OwnFileDialog.h"
#include "platform/SystemFileDialog.h"

namespace platform
{
    namespace
    {
        SaveDialogFunction& replacement (FileDialog::Purpose purpose)
        {
            static SaveDialogFunction save, open;
            return purpose == FileDialog::Purpose::save ? save : open;
        }

        // The framework's file chooser is never used: it makes its strings of
        // the chosen path, and of every name in the folders its own browser
        // lists, with a conversion that overruns its buffer on bytes that are
        // no UTF-8.
        void choose (FileDialog::Purpose purpose, std::unique_ptr<FileDialog>& holder, const juce::String& title,
                     const juce::File& start, const juce::String& pattern, SaveDialogCallback onChosen)
        {
            holder.reset();

            if (auto& function = replacement (purpose))
            {
                function (title, start, pattern, std::move (onChosen));
                return;
            }

            holder = SystemFileDialog::open (purpose, title, start, pattern, onChosen);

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

            holder = std::make_unique<OwnFileDialog> (purpose, title, start, pattern, std::move (onChosen));
        }
    }

    void chooseFileToSave (std::unique_ptr<FileDialog>& holder, const juce::String& title, const juce::File& start,
                           const juce::String& pattern, SaveDialogCallback onChosen)
    {
        choose (FileDialog::Purpose::save, holder, title, start, pattern, std::move (onChosen));
    }

    void chooseFileToOpen (std::unique_ptr<FileDialog>& holder, const juce::String& title, const juce::File& start,
                           const juce::String& pattern, SaveDialogCallback onChosen)
    {
        choose (FileDialog::Purpose::open, holder, title, start, pattern, std::move (onChosen));
    }

    void setSaveDialogForTesting (SaveDialogFunction function)
    {
        replacement (FileDialog::Purpose::save) = std::move (function);
    }

    void setOpenDialogForTesting (SaveDialogFunction function)
    {
        replacement (FileDialog::Purpose::open) = std::move (function);
    }
}
