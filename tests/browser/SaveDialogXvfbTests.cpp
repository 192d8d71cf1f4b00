// Where the system has no dialog program, our own save dialog lists folders
// whose names are no text, enters them and saves into them by their bytes.
// Runs on a virtual screen of its own; without a display it skips.

#include "PresetBrowserFixture.h"
#include "support/MessagePump.h"
#include "support/NameBytes.h"
#include "support/SystemDialogStandIn.h"
#include "support/XErrors.h"

#include "platform/DiskNames.h"
#include "platform/FileOperations.h"
#include "platform/OwnFileDialog.h"
#include "presets/BrowserSettings.h"

#include <sys/stat.h>

using namespace namebytes;

namespace
{
    bool hasDisplay()
    {
        return std::getenv ("DISPLAY") != nullptr && ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
    }

    platform::OwnFileDialog* openDialog()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<platform::OwnFileDialog*> (desktop.getComponent (i)); dialog != nullptr && dialog->isVisible())
                return dialog;

        return nullptr;
    }

    juce::String shownName (const std::string& bytes)
    {
        return platform::shown (platform::textOfDiskBytes (bytes));
    }

    void clickIn (platform::OwnFileDialog& dialog, const char* id)
    {
        auto* button = dynamic_cast<juce::Button*> (dialog.panel().findChildWithID (id));
        ASSERT_NE (button, nullptr) << id;
        button->triggerClick();
    }

    void type (platform::OwnFileDialog& dialog, const juce::String& name)
    {
        auto* field = dynamic_cast<juce::TextEditor*> (dialog.panel().findChildWithID ("name"));
        ASSERT_NE (field, nullptr);
        field->setText (name);
    }
}

TEST (SaveDialogXvfb, OurOwnDialogEntersAndSavesIntoFoldersNamedByNoTextAsksBeforeOverwritingAndCancels)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    testenv::ignoreXErrors();
    browsertest::BrowserRig rig;
    const auto set = rig.folder.getChildFile ("Set");
    rig.preset ("Set/A", -10.0f);

    const std::vector<std::string> hostile { repeated ("\xc1\xbf", 60), "a\xc0\x80z", "\x80", "x\xed\xa0\x80", "caf\xe9", "tab\x01" };

    for (const auto& name : hostile)
        ASSERT_EQ (::mkdir (pathOf (set, name).c_str(), 0755), 0);

    makeFileWithBytes (set, "b.txt", "b");
    makeFileWithBytes (set, ".hidden.R46Preset", "h");

    // No dialog program on PATH.
    testenv::SystemDialogStandIn none ("none");

    auto& browser = rig.open();
    rig.show (set);
    browser.askUserToSavePreset();
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Current Preset");

    // Folders first, each shown with stand-ins; only the pattern's files, none hidden.
    auto& panel = dialog->panel();
    const auto rows = panel.shownRows();
    ASSERT_EQ (rows.size(), (int) hostile.size() + 1);
    EXPECT_EQ (rows[rows.size() - 1], "A.R46Preset");

    for (const auto& name : hostile)
        EXPECT_GE (rows.indexOf (shownName (name)), 0) << rows.joinIntoString ("|");

    // Into the overlong folder, and a name typed there.
    panel.openRow (rows.indexOf (shownName (hostile[0])));
    EXPECT_EQ (platform::pathBytesOf (panel.shownFolder()), pathOf (set, hostile[0]));
    makeFileWithBytes (set, hostile[0] + "/\x80.R46Preset", "old");
    panel.showFolder (panel.shownFolder());
    type (*dialog, "Kick");
    rig.setThreshold (-42.0f);
    clickIn (*dialog, "choose");

    const auto kick = pathOf (set, hostile[0]) + "/Kick.R46Preset";
    ASSERT_TRUE (testpump::until ([&] { return contentAt (kick).getSize() > 0; }));
    EXPECT_EQ (BrowserSettings::readLastStateFile (*browser.settingsFile), platform::textOfDiskBytes (pathOf (set, hostile[0]) + "/Kick"));
    EXPECT_EQ (openDialog(), nullptr);

    // The next dialog opens there; the file named by no text asks first, by its shown name.
    const auto stray = pathOf (set, hostile[0]) + "/\x80.R46Preset";

    for (const bool yes : { false, true })
    {
        rig.boxes.questions.clear();
        rig.boxes.answer = yes;
        browser.askUserToSavePreset();
        dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (platform::pathBytesOf (dialog->panel().shownFolder()), pathOf (set, hostile[0]));
        dialog->panel().openRow (dialog->panel().shownRows().indexOf (shownName ("\x80.R46Preset")));

        ASSERT_EQ (rig.boxes.questions.size(), 1u);
        EXPECT_EQ (rig.boxes.questions[0].first, "File already exists");
        EXPECT_TRUE (rig.boxes.questions[0].second.contains (shownName ("\x80.R46Preset"))) << rig.boxes.questions[0].second;

        if (yes)
        {
            ASSERT_TRUE (testpump::until ([&] { return contentAt (stray).toString() != "old"; }));
            EXPECT_EQ (openDialog(), nullptr);
            continue;
        }

        // "No" leaves the dialog open and the file as it was.
        EXPECT_EQ (openDialog(), dialog);
        EXPECT_EQ (contentAt (stray).toString(), "old");
        clickIn (*dialog, "cancel");
        ASSERT_TRUE (testpump::until ([&] { return openDialog() == nullptr; }));
    }

    // Cancelled: nothing written, the last choice kept.
    browser.askUserToSavePreset();
    ASSERT_NE (openDialog(), nullptr);
    clickIn (*openDialog(), "cancel");
    ASSERT_TRUE (testpump::until ([&] { return openDialog() == nullptr; }));
    EXPECT_EQ (BrowserSettings::readLastStateFile (*browser.settingsFile), platform::textOfDiskBytes (stray));
    EXPECT_TRUE (rig.boxes.boxes.empty());

    rig.browser.reset();
    EXPECT_TRUE (platform::deletePermanently (set));
}
