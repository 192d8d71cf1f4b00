/*
 * Implements the folder browser that serves as our own file dialog. The constructor picks a
 * starting folder and suggested name. showFolder fills and sorts entries, which the ListBoxModel
 * overrides paint and react to. choose turns the name field into a file and hands it to onChosen,
 * asking first before a save over an existing file. exactName holds the listing's exact name for
 * as long as the field shows that name's display form unchanged, so target can map the shown text
 * back to the real bytes. Escape, Cancel and the field's own Escape all go to onCancel.
 */
#include "platform/FileDialogPanel.h"

#include "platform/DiskNames.h"
#include "platform/FolderListing.h"
#include "platform/MessageBox.h"
#include "platform/UntrustedFile.h"
#include "platform/UserFolders.h"

#include <algorithm>

namespace platform
{
    namespace
    {
        const juce::Colour ground = juce::Colours::darkgrey, text = juce::Colours::whitesmoke;
        const juce::Colour listGround { 0xff3c3c3c }, selectedRow { 0xff6e6e6e }, folderMark { 0xffc8b070 };

        // The last part of a path the listing made: string steps on a text
        // already checked, never a look at the disk.
        juce::String lastPartOf (const juce::File& file)
        {
            // Takes the text after the last slash: "/home/u/take.wav" gives "take.wav", and "/"
            // gives an empty name.
            return file.getFullPathName().fromLastOccurrenceOf ("/", false, false);
        }

        // Draws a 14 by 10 folder sign centred in area: a body trimmed 2 px from the top, plus a 6
        // by 4 tab at its top left corner.
        void drawFolderMark (juce::Graphics& g, juce::Rectangle<float> area)
        {
            juce::Path mark;
            const auto box = area.withSizeKeepingCentre (14.0f, 10.0f);
            mark.addRoundedRectangle (box.withTrimmedTop (2.0f), 1.5f);
            mark.addRoundedRectangle (box.withWidth (6.0f).withHeight (4.0f), 1.0f);
            g.setColour (folderMark);
            g.fillPath (mark);
        }
    }

    // The Choose button is labelled Save or Open from the purpose. Every other label is fixed
    // here, and the listing is done by showFolder at the end.
    FileDialogPanel::FileDialogPanel (FileDialog::Purpose dialogPurpose, const juce::File& start, const juce::String& filePattern)
        : purpose (dialogPurpose),
          pattern (filePattern),
          up (TRANS ("Up")),
          chooseButton (dialogPurpose == FileDialog::Purpose::save ? TRANS ("Save") : TRANS ("Open")),
          cancelButton (TRANS ("Cancel")),
          nameLabel ({}, TRANS ("File name:"))
    {
        path.setComponentID ("path");
        path.setColour (juce::Label::textColourId, text);
        // A scale of 1 keeps the label from squeezing text, so the only shortening of a long path
        // is the one showPath makes.
        path.setMinimumHorizontalScale (1.0f);

        up.setComponentID ("up");
        // At the root the parent is the folder itself, and showFolder disables this button there.
        up.onClick = [this] { showFolder (folder.getParentDirectory()); };

        list.setComponentID ("entries");
        // The panel is its own list model, and the destructor detaches it again.
        list.setModel (this);
        list.setRowHeight (20);
        list.setColour (juce::ListBox::backgroundColourId, listGround);

        nameLabel.setColour (juce::Label::textColourId, text);
        nameField.setComponentID ("name");
        // Return in the field acts exactly like the Choose button.
        nameField.onReturnKey = [this] { choose(); };
        // The field takes Escape itself, so it forwards to onCancel here, as keyPressed does for
        // the panel.
        nameField.onEscapeKey = [this] {
            if (onCancel)
                onCancel();
        };
        // Choose is enabled only while the field has text, and choose still checks for an empty
        // target.
        nameField.onTextChange = [this] { chooseButton.setEnabled (nameField.getText().isNotEmpty()); };

        chooseButton.setComponentID ("choose");
        chooseButton.onClick = [this] { choose(); };
        cancelButton.setComponentID ("cancel");
        cancelButton.onClick = [this] {
            if (onCancel)
                onCancel();
        };

        for (auto* part : std::initializer_list<juce::Component*> { &path, &up, &list, &nameLabel, &nameField, &chooseButton, &cancelButton })
            addAndMakeVisible (part);

        // A folder opens as it is; a file is suggested in its folder; a place
        // that is gone suggests its name in the home folder.
        auto place = start.getFullPathName().isNotEmpty() ? start : homeFolder();

        // For a start of "/home/u/gone/x.wav" whose folder is missing, the name becomes "x.wav",
        // then "/home/u/gone" is tried, and finally the home folder is used.
        if (! isFolder (place))
        {
            exactName = lastPartOf (place);
            place = place.getParentDirectory();

            if (! isFolder (place))
                place = homeFolder();
        }

        // Without a notification onTextChange does not run, so the button state is set by hand on
        // the next line.
        nameField.setText (shown (exactName), juce::dontSendNotification);
        chooseButton.setEnabled (exactName.isNotEmpty());
        showFolder (place);
        // The size is set after every child is added, so the resized call that follows lays all of
        // them out.
        setSize (460, 340);
    }

    FileDialogPanel::~FileDialogPanel()
    {
        // Detaches the panel as the list's model before the panel's members are destroyed.
        list.setModel (nullptr);
    }

    // Sub-folders are always listed, but files only when they match the pattern. Names starting
    // with a dot are then dropped, and the rest are sorted with folders first. Selection, scroll
    // position and the Up button are reset for the new folder.
    void FileDialogPanel::showFolder (const juce::File& shownNow)
    {
        folder = shownNow;
        entries.clear();

        const auto listed = listFolder (folder);

        for (const auto& sub : listed.folders)
            entries.push_back ({ sub, lastPartOf (sub), true });

        // matchesWildcard with false compares case-sensitively, so "*.wav" does not take "A.WAV".
        for (const auto& file : listed.files)
            if (lastPartOf (file).matchesWildcard (pattern, false))
                entries.push_back ({ file, lastPartOf (file), false });

        // Hidden items stay hidden, as in the system's own dialogs.
        entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.name.startsWithChar ('.'); }),
                       entries.end());

        // Sorted by what the listing gave: no comparison asks the disk.
        std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) {
            // Any folder sorts before any file.
            if (a.isFolder != b.isFolder)
                return a.isFolder;

            // Natural order puts "take2" before "take10".
            return a.name.compareNatural (b.name) < 0;
        });

        showPath();
        // The parent of "/" is "/", so Up is disabled only at the root.
        up.setEnabled (folder.getParentDirectory() != folder);
        // The old selection would index into the new list, so it is cleared before the content is
        // refreshed and the view returns to the top.
        list.deselectAllRows();
        list.updateContent();
        list.scrollToEnsureRowIsOnscreen (0);
        list.repaint();
    }

    // A long path keeps its end, where the folder's own name is.
    void FileDialogPanel::showPath()
    {
        // Finds the smallest start index whose suffix, prefixed with "...", fits the label. A
        // wider suffix never fits where a narrower one fails, so a binary search is enough.
        const auto whole = shown (folder.getFullPathName());
        const auto font = path.getFont();
        // The usable width is the label's width minus its left and right borders, minus 2 px of
        // slack.
        const auto room = (float) path.getWidth() - (float) path.getBorderSize().getLeftAndRight() - 2.0f;
        auto fits = [&] (int from) { return font.getStringWidthFloat ((from > 0 ? "..." : "") + whole.substring (from)) <= room; };

        int from = 0;

        // Before layout the width is 0 or less, and the whole path is shown untrimmed.
        if (room > 0 && ! fits (0))
        {
            // high starts at the path's length, where the suffix is empty. If nothing else fits,
            // only "..." is shown.
            int low = 1, high = whole.length();

            while (low < high)
            {
                const int middle = (low + high) / 2;

                if (fits (middle))
                    high = middle;
                else
                    low = middle + 1;
            }

            // For a 60-character path whose last 25 characters fit, the search ends at 35 and the
            // label reads "..." plus those 25.
            from = low;
        }

        path.setText ((from > 0 ? "..." : "") + whole.substring (from), juce::dontSendNotification);
    }

    // Gives the display form of every entry, in the sorted order.
    juce::StringArray FileDialogPanel::shownRows() const
    {
        juce::StringArray rows;

        for (const auto& entry : entries)
            rows.add (shown (entry.name));

        return rows;
    }

    void FileDialogPanel::openRow (int row)
    {
        if (row < 0 || row >= (int) entries.size())
            return;

        // The entry is copied because showFolder clears entries, which would leave a reference
        // dangling.
        const auto entry = entries[(size_t) row];

        if (entry.isFolder)
        {
            showFolder (entry.file);
            return;
        }

        // pick fills the field with the file's name, so choose resolves it through exactName to
        // its exact bytes.
        pick (entry);
        choose();
    }

    // The notification lets onTextChange enable the Choose button.
    void FileDialogPanel::pick (const Entry& entry)
    {
        exactName = entry.name;
        nameField.setText (shown (exactName), juce::sendNotification);
    }

    // While the field still shows shown(exactName), the exact name is used. Once the text is
    // edited, the typed text becomes the name. Empty text gives a file with an empty path, which
    // choose ignores.
    juce::File FileDialogPanel::target() const
    {
        const auto typed = nameField.getText();

        if (typed.isEmpty())
            return {};

        // A name with bytes that are no text shows differently from its exact form. Only this
        // comparison lets it be chosen by its real bytes.
        return folder.getChildFile (exactName.isNotEmpty() && typed == shown (exactName) ? exactName : typed);
    }

    // A folder that is named gets entered rather than chosen. Opening reports only a regular file.
    // A save to a free name is reported at once. A save over something that exists asks first.
    void FileDialogPanel::choose()
    {
        const auto chosen = target();

        if (chosen.getFullPathName().isEmpty())
            return;

        // Typing a sub-folder's name and pressing Return enters that folder and clears the field.
        if (isFolder (chosen))
        {
            exactName.clear();
            nameField.clear();
            chooseButton.setEnabled (false);
            showFolder (chosen);
            return;
        }

        // In open mode existence is not checked here, because isRegularFile below also rules out
        // missing names.
        if (purpose == FileDialog::Purpose::open || ! existsOnDisk (chosen))
        {
            // Opening a missing name, or a non-regular file, does nothing and leaves the dialog
            // open.
            if (onChosen && (purpose == FileDialog::Purpose::save || isRegularFile (chosen)))
                onChosen (chosen);

            return;
        }

        // FLNM is replaced with the full path after translation, so translated texts must keep
        // that marker.
        const auto message = TRANS ("There's already a file called: FLNM").replace ("FLNM", shown (chosen.getFullPathName()))
                             + "\n\n" + TRANS ("Are you sure you want to overwrite it?");

        // The SafePointer drops the answer if the panel is deleted while the question is open. A
        // "no" answer leaves the dialog as it is.
        askQuestion (TRANS ("File already exists"), message, [safeThis = SafePointer<FileDialogPanel> (this), chosen] (bool yes) {
            if (auto* self = safeThis.getComponent(); self != nullptr && yes && self->onChosen)
                self->onChosen (chosen);
        });
    }

    void FileDialogPanel::paint (juce::Graphics& g)
    {
        g.fillAll (ground);
    }

    // The layout uses a 10 px margin. The top row is 24 px high, with a 44 px Up button and the
    // path beside it. At the bottom are two 80 px buttons with an 8 px gap, above them a 24 px
    // name row with a 76 px label, and the list fills what is left.
    void FileDialogPanel::resized()
    {
        auto area = getLocalBounds().reduced (10);

        auto top = area.removeFromTop (24);
        up.setBounds (top.removeFromLeft (44));
        path.setBounds (top.withTrimmedLeft (6));
        // The path's width has just changed, so its shortened text is recomputed.
        showPath();

        auto buttons = area.removeFromBottom (26);
        chooseButton.setBounds (buttons.removeFromRight (80));
        buttons.removeFromRight (8);
        cancelButton.setBounds (buttons.removeFromRight (80));

        area.removeFromBottom (8);
        auto name = area.removeFromBottom (24);
        nameLabel.setBounds (name.removeFromLeft (76));
        nameField.setBounds (name);

        area.removeFromBottom (8);
        area.removeFromTop (6);
        list.setBounds (area);
    }

    // Escape is always consumed, even with no onCancel set. Every other key is passed on.
    bool FileDialogPanel::keyPressed (const juce::KeyPress& key)
    {
        if (key == juce::KeyPress::escapeKey)
        {
            if (onCancel)
                onCancel();

            // Returning true stops Escape from reaching the parent components.
            return true;
        }

        return false;
    }

    int FileDialogPanel::getNumRows()
    {
        return (int) entries.size();
    }

    // The row index is checked because the list can ask for rows outside entries.
    void FileDialogPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
    {
        if (row < 0 || row >= (int) entries.size())
            return;

        const auto& entry = entries[(size_t) row];

        if (selected)
            g.fillAll (selectedRow);

        // The folder sign sits in a 16 px column at x 4, and the name starts at x 26.
        if (entry.isFolder)
            drawFolderMark (g, { 4.0f, 0.0f, 16.0f, (float) height });

        g.setColour (text);
        // The font is 70% of the row height: 14 px for the 20 px rows set in the constructor.
        g.setFont ((float) height * 0.7f);
        g.drawText (shown (entry.name), 26, 0, width - 30, height, juce::Justification::centredLeft, true);
    }

    // A single click puts a file's name in the field. A click on a folder only selects the row,
    // and a double click or Return enters it.
    void FileDialogPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
    {
        if (row >= 0 && row < (int) entries.size() && ! entries[(size_t) row].isFolder)
            pick (entries[(size_t) row]);
    }

    void FileDialogPanel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
    {
        openRow (row);
    }

    // Return on the selected row acts like a double click on it.
    void FileDialogPanel::returnKeyPressed (int row)
    {
        openRow (row);
    }
}
