#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "look/ButtonLAF.h"
#include "platform/FileOperations.h"
#include "platform/FileDialog.h"
#include "browser/FavoritesTreeItem.h"
#include "browser/LookAndFeel_MTree.h"
#include "browser/MListBox.h"
#include "browser/MListBoxModel.h"
#include "look/MToggleButton.h"
#include "browser/MTreeView.h"
#include "browser/PresetMoveListener.h"
#include "browser/SuperRootItem.h"
#include "browser/TreeEditorLAF.h"
#include "processor/ExtraState.h"

#include <memory>
#include <vector>

class PluginProcessor;

/** The preset browser: the current preset's name between two arrows, with a red
    dot while it is modified. Clicking the name opens the folder tree, the preset
    list, the operation buttons and the inline panels over the editor.

    Everything here runs on the message thread. */
class MPresetManager : public juce::Component, public juce::DragAndDropContainer, public juce::Button::Listener, public juce::Slider::Listener, public juce::KeyListener, public juce::MultiTimer, public PresetMoveListener, private juce::ChangeListener, private ExtraState::Listener
{
public:
    /** A question (check mark and cross) or a notice (check mark alone), shown
        inside the browser instead of in a window of its own. The owner fills in
        message, noticeOnly and the callbacks, calls resized() so the buttons
        follow noticeOnly, and shows the panel. */
    class WarningInlinePanel : public juce::Component
    {
    public:
        WarningInlinePanel();
        ~WarningInlinePanel() override;

        LAFs::ButtonLAF confirmLAF { LAFs::ButtonLAF::textButton, false, false };
        LAFs::ButtonLAF cancelLAF { LAFs::ButtonLAF::textButton, false, false };
        MToggleButton confirmButton;
        MToggleButton cancelButton;
        std::function<void()> onConfirm;
        std::function<void()> onCancel;
        juce::String message;
        bool noticeOnly = false;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarningInlinePanel)
    };

    /** A one-line name field with a check mark and a cross: saving under a new
        name, naming a new folder, renaming. The typed text reaches the owner
        untouched; making a file name of it is the owner's work. */
    class SaveAsInlinePanel : public juce::Component, public juce::TextEditor::Listener
    {
    public:
        SaveAsInlinePanel();
        ~SaveAsInlinePanel() override;

        /** The name field, made when first asked for and let go soon after the
            panel hides: a framework text field asks the display where the mouse
            is ten times a second, and blinks a caret, for as long as it exists,
            shown or not. */
        juce::TextEditor& nameEditor();
        bool hasNameEditor() const noexcept { return field != nullptr; }

        /** The look of the name field, now and whenever it is made again. */
        void setNameLookAndFeel (juce::LookAndFeel*);

        LAFs::ButtonLAF confirmLAF { LAFs::ButtonLAF::textButton, false, false };
        LAFs::ButtonLAF cancelLAF { LAFs::ButtonLAF::textButton, false, false };
        MToggleButton confirmButton;
        MToggleButton cancelButton;
        std::function<void (juce::String)> onConfirm;
        std::function<void()> onCancel;

        void paint (juce::Graphics&) override;
        void resized() override;
        void visibilityChanged() override;
        void textEditorFocusLost (juce::TextEditor&) override;

    private:
        void confirm();
        void cancel();
        void placeField();

        std::unique_ptr<juce::TextEditor> field;
        juce::LookAndFeel* fieldLook = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveAsInlinePanel)
    };

    //==============================================================================
    explicit MPresetManager (PluginProcessor& processor);
    ~MPresetManager() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    /** Command with S, V or X (either case) saves, pastes or cuts, wherever the
        focus is inside the browser, except while a name is being typed. */
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback (int timerID) override;
    /** How often timer 0 looks, while the browser is open, whether the
        settings file or the shown folder changed. */
    static constexpr int diskTickMilliseconds = 500;
    /** The arrows: the previous or next preset of the current preset's folder. */
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    /** Passes every key on, so that keys reach keyPressed above. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    /** Opens (true) or closes the browser: tree, list, buttons and panels. */
    void setPMVisibility (bool shouldBeVisible);

    /** Makes the preset the processor's state and the current preset. A preset
        that cannot be loaded changes nothing; the user is told, and false is returned. */
    bool loadPresetIntoProcessor (const juce::File& preset);

    /** Loads the list row offset rows after the selected one (none selected: -1). */
    void loadPresetWithOffset (int offset);

    /** Records the file as the current preset: name entry, name button, mark cleared. */
    void saveToState (const juce::File& preset);

    /** Clears the modified mark; parameter changes mark the preset again only
        after a two-second grace period. */
    void clearRedDot();

    /** Replaces the tree's items and reveals folder (none when empty). */
    void rebuildTree (const juce::File& folder);

    /** The first item at or below item, depth first, whose folder is folder
        (exact path); opens what it passes. */
    static MTreeViewItem* findItemForDir (MTreeViewItem* item, const juce::File& folder);

    /** Calls callback for item and every item below it, parents first. */
    static void forEachSubtree (MTreeViewItem& item, const std::function<void (MTreeViewItem&)>& callback);

    /** Writes the current state over the selected preset; a selected row whose
        file has gone asks where to save instead. */
    void saveCurrentPreset();
    void pasteIntoCurrentFolder();
    void cutSelected();

    /** The system's dialog asks where to save the current state. */
    void askUserToSavePreset();

    /** Opens the name panel on the selected preset or the listed folder, or closes it. */
    void beginRenameSelectedFile();

    /** A typed name made a file name; may be empty. */
    static juce::String makeLegalName (const juce::String& typed);

    /** Tells the user what failed; returns at once. */
    static void warnAsync (const juce::String& title, const juce::String& message);

    /** The current preset and the favourites follow a preset or folder moved on disk. */
    void presetOrFolderMoved (const juce::File& from, const juce::File& to) override;

    //==============================================================================
    int presetJustLoaded = 0;
    juce::File currentPresetFile;
    /** Shared by every browser of the process (favourites are one list). */
    std::shared_ptr<juce::PropertiesFile> settingsFile;
    std::function<void (const juce::File&)> onFolderSelected;
    LookAndFeel_MTree treeLook;
    juce::File presetsRoot;
    MTreeView tree;
    MTreeViewItem* presetsRootItem = nullptr;
    FavoritesTreeItem* favoritesItem = nullptr;
    SuperRootItem* superRootItem = nullptr;
    MListBoxModel listModel;
    MListBox presetList;
    LAFs::ButtonLAF newFolderLook { LAFs::ButtonLAF::textButton, false, false };
    MToggleButton newFolderButton;
    LAFs::ButtonLAF deleteLook { LAFs::ButtonLAF::textButton, false, false };
    MToggleButton deleteButton;
    LAFs::ButtonLAF renameLook { LAFs::ButtonLAF::textButton, false, false };
    MToggleButton renameButton;
    LAFs::ButtonLAF closeLook { LAFs::ButtonLAF::textButton, false, false };
    MToggleButton closeButton;
    LAFs::ButtonLAF previousLook { LAFs::ButtonLAF::arrowLeft, false, false };
    MToggleButton previousButton;
    LAFs::ButtonLAF nextLook { LAFs::ButtonLAF::arrowRight, false, false };
    MToggleButton nextButton;
    PluginProcessor& processor;
    LAFs::ButtonLAF presetNameLook { LAFs::ButtonLAF::textButton, false, false };
    MToggleButton presetNameButton;
    float backgroundAlpha = 0.0f;
    LAFs::ButtonLAF saveLook { LAFs::ButtonLAF::textButton, false, false };
    MToggleButton saveButton;
    WarningInlinePanel saveConfirmPanel;
    WarningInlinePanel deleteConfirmPanel;
    WarningInlinePanel renameNoticePanel;
    LAFs::ButtonLAF saveAsLook { LAFs::ButtonLAF::textButton, false, false };
    MToggleButton saveAsButton;
    TreeEditorLAF editorLook;
    SaveAsInlinePanel saveAsPanel;
    SaveAsInlinePanel renamePanel;
    std::unique_ptr<platform::FileDialog> fileChooser;
    juce::TextButton cutButton { "Cut" };
    juce::TextButton pasteButton { "Paste" };
    juce::File cutItem;
    bool cutIsFolder = false;
    bool hasCutItem = false;

private:
    void wireFileOperations();
    void onSaveClicked();
    void onSaveConfirmed();
    void onSaveAsClicked();
    void saveAs (const juce::String& typedName);
    void onSaveDialogChosen (const juce::File& chosen);
    void onRenameClicked();
    void rename (const juce::String& typedName);
    void presetRenamed (const juce::File& preset, const juce::File& target);
    void folderRenamed (const juce::File& folder, const juce::File& target);
    void onNewFolderClicked();
    void onDeleteClicked();
    void onDeleteConfirmed();
    void showAfterDelete (const juce::File& item, bool isPreset, const platform::DeleteOutcome& outcome);
    void showQuestion (WarningInlinePanel& panel, const juce::String& message, bool noticeOnly);
    bool overwritePreset (const juce::File& preset);
    juce::MemoryBlock stateToWrite() const;
    juce::File selectedRowFile() const;
    /** The item itself may be renamed, moved, overwritten or deleted. */
    bool isOurs (const juce::File& item) const;
    /** The folder may be listed, and written into. */
    bool mayWriteInto (const juce::File& folder) const;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool isPresetsRoot (const juce::File& folder) const;
    void listAndSelect (const juce::File& folder, const juce::File& preset);
    /** listAgain false: the list already shows the current folder as it is on disk. */
    void loadPresetWithOffset (int offset, bool listAgain);
    /** Lists the folder and rebuilds the tree around it. */
    void showFolder (const juce::File& folder);

    // What each open question or name panel named when it opened: confirming
    // acts on that item alone, whatever is selected by then.
    juce::File namedForSave, namedForDelete, namedForRename;

    void plantTree();
    void retireTree();
    void selectFolder (const juce::File& folder, bool isFavorites);
    void selectItemFor (const juce::File& folder);
    void revealFolder (const juce::File& folder);
    void wireButton (MToggleButton& button, LAFs::ButtonLAF& look, const juce::String& text, std::function<void()> onClick);
    void addArrow (MToggleButton& button, LAFs::ButtonLAF& look);

    void onPresetClicked (const juce::File& preset);
    void onPresetDoubleClicked (const juce::File& preset);
    void onFavoritesChanged (const juce::File& preset);
    void onPresetNameClicked();
    bool listKeyPressed (const juce::KeyPress& key);
    bool treeKeyPressed (const juce::KeyPress& key);
    void loadSelectedPreset();
    void enterListFromTree();
    bool loadOrReport (const juce::File& preset);
    bool isOpen() const;
    bool isTypingAName() const;
    /** While open: the favourites another process changed, and the shown
        folder listed again when another process changed it. */
    void watchDisk();

    // Trees replaced by rebuildTree: a rebuild may be asked for from inside one
    // of their items, so they are freed only from a later message.
    std::vector<std::unique_ptr<MTreeViewItem>> retiredTrees;

    void extraStateChanged (int changes) override;

    // The mark as the browser last heard of it. The state's mark changes
    // before its notice arrives: painted live, a mark set and cleared again
    // meanwhile would be drawn by a paint in between and never taken back,
    // the notice finding nothing changed.
    bool markShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPresetManager)
};
