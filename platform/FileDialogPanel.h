#pragma once

#include "platform/FileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace platform
{
    /** What our own file dialog shows: the folder's path, a step up, the
        folder's sub-folders and the files the pattern takes, a name field,
        Save (or Open) and Cancel. Folders are listed by our own strict listing and
        every name is shown as platform::shown makes it, so a name of any
        bytes shows, and is entered, chosen or saved under, by its exact
        bytes. Saving over a file that is there asks first; opening takes
        only a file that is there. */
    class FileDialogPanel : public juce::Component, private juce::ListBoxModel
    {
    public:
        FileDialogPanel (FileDialog::Purpose, const juce::File& start, const juce::String& pattern);
        ~FileDialogPanel() override;

        /** The file chosen, after any question about overwriting it. */
        std::function<void (const juce::File& chosen)> onChosen;
        std::function<void()> onCancel;

        /** Lists folder and shows it. */
        void showFolder (const juce::File& folder);
        juce::File shownFolder() const { return folder; }

        /** The name of each row as shown, folders first. */
        juce::StringArray shownRows() const;

        /** Enters the row's folder, or chooses the row's file (as a double
            click or Return on the row does). */
        void openRow (int row);

        void paint (juce::Graphics&) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress&) override;

    private:
        struct Entry
        {
            juce::File file;
            juce::String name; // exact: stand-ins for bytes that are no text
            bool isFolder;
        };

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int row) override;

        void showPath();
        void pick (const Entry&);
        void choose();
        juce::File target() const;

        const FileDialog::Purpose purpose;
        juce::File folder;
        const juce::String pattern;
        std::vector<Entry> entries;

        // The exact name the field stands for while it shows it unchanged, so
        // a name that is no text is chosen by its own bytes.
        juce::String exactName;

        juce::Label path;
        juce::TextButton up, chooseButton, cancelButton;
        juce::ListBox list;
        juce::Label nameLabel;
        juce::TextEditor nameField;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileDialogPanel)
    };
}
