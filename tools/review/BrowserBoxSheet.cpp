// The browser's message boxes need a display (tools/review.sh runs this sheet
// under Xvfb): the open browser over each theme's background, where a folder
// was cut and pasted into a folder on another disk and the original could not
// all be removed, with the real box that says so on top:
// build/review/browser-box-keptinboth-{dark,bright}.png; and a folder dropped
// in the tree onto a folder that already holds one of its name, the drop
// arriving as the framework delivers it at the mouse release, with the drag
// image's snapshot fading out over the tree: the box, and no drag image left
// behind (build/review/browser-box-drop-{dark,bright}.png); our own save
// dialog over folders named by bytes that are no text
// (build/review/browser-box-save-dialog.png).
// The other disk and the file that will not go are played by the file layer's
// fault seam, as in the tests.

#include "XErrors.h"
#include "ReviewSheet.h"

#include "PictureSeam.h"
#include "platform/FileOperations.h"
#include "platform/Locations.h"
#include "browser/MPresetManager.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"

#include <cstdlib>
#include <sys/stat.h>

namespace
{
    // The browser open over a theme's background in a window of its own,
    // centred on the screen where the boxes appear too.
    struct BrowserOnScreen
    {
        explicit BrowserOnScreen (int backgroundNumber) : editor (backgroundNumber)
        {
            browser = std::make_unique<MPresetManager> (processor);
            editor.addAndMakeVisible (*browser);
            browser->setBounds (240, 3, 481, 196);
            editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor.setCentrePosition (juce::Desktop::getInstance().getDisplays().getTotalBounds (true).getCentre());
            editor.setVisible (true);
            review::pump (300);
            browser->presetNameButton.onClick();
        }

        ~BrowserOnScreen()
        {
            browser.reset();
            editor.removeFromDesktop();
            PluginProcessorSeam::stopTimer (processor, 0);
        }

        // Each box closes as its button would close it.
        static void closeBoxes()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                    box->exitModalState (0);

            review::pump (200);
        }

        PluginProcessor processor;
        review::EditorBackdrop editor;
        std::unique_ptr<MPresetManager> browser;
    };
    void drawKeptInBoth (const juce::File& out, int backgroundNumber, const juce::String& fileName)
    {
        const auto presets = platform::presetsFolder();
        presets.deleteRecursively();
        review::writePresetFixture (presets, { "Drums/Kick Punch", "Drums/Snare Crack", "Drums/Tight", "Archive/Old Mix" });

        BrowserOnScreen screen (backgroundNumber);
        auto& browser = screen.browser;

        const auto drums = presets.getChildFile ("Drums");
        int removals = 0;
        platform::setFileFaultForTesting ([&] (platform::FileStep step, const juce::File& item) {
            return (step == platform::FileStep::crossVolume && item == drums)
                   || (step == platform::FileStep::remove && ++removals == 2);
        });

        browser->onFolderSelected (drums);
        browser->presetList.deselectAllRows();
        browser->cutSelected();
        browser->onFolderSelected (presets.getChildFile ("Archive"));
        browser->pasteIntoCurrentFolder();
        platform::setFileFaultForTesting ({});

        review::pump (600);
        review::photographDesktop (out, fileName);

        BrowserOnScreen::closeBoxes();
    }

    void drawDropEndingInABox (const juce::File& out, int backgroundNumber, const juce::String& fileName)
    {
        const auto presets = platform::presetsFolder();
        presets.deleteRecursively();
        review::writePresetFixture (presets, { "Drums/Kick Punch", "Drums/Snare Crack", "Archive/Drums/Old Kick" });

        BrowserOnScreen screen (backgroundNumber);
        auto& browser = screen.browser;
        auto& editor = screen.editor;
        review::pump (100);

        auto* drums = MPresetManager::findItemForDir (browser->tree.getRootItem(), presets.getChildFile ("Drums"));
        auto* archive = MPresetManager::findItemForDir (browser->tree.getRootItem(), presets.getChildFile ("Archive"));

        if (drums == nullptr || archive == nullptr)
            return;

        // The drag image, a snapshot of the dragged row, where the mouse let go.
        struct DragImage : juce::Component
        {
            juce::Image image;
            void paint (juce::Graphics& g) override { g.drawImageAt (image, 0, 0); }
        } dragImage;

        const auto row = drums->getItemPosition (true);
        dragImage.image = browser->tree.createComponentSnapshot (row);
        dragImage.image.multiplyAllAlphas (0.6f);
        dragImage.setBounds (editor.getLocalArea (&browser->tree, archive->getItemPosition (true)).withSize (row.getWidth(), row.getHeight()).translated (12, 6));
        editor.addAndMakeVisible (dragImage);
        juce::Desktop::getInstance().getAnimator().fadeOut (&dragImage, 120);

        auto description = std::make_unique<juce::DynamicObject>();
        description->setProperty ("kind", "dir");
        description->setProperty ("path", presets.getChildFile ("Drums").getFullPathName());
        archive->itemDropped (juce::DragAndDropTarget::SourceDetails (juce::var (description.release()), &browser->tree, {}), 0);

        review::pump (600);
        review::photographDesktop (out, fileName);

        BrowserOnScreen::closeBoxes();
        editor.removeChildComponent (&dragImage);
    }

    // Our own save dialog, where the system has no dialog program, over a
    // folder whose sub-folders and presets include names that are no text.
    void drawOwnFileDialog (const juce::File& out, int backgroundNumber, const juce::String& fileName)
    {
        const auto presets = platform::presetsFolder();
        presets.deleteRecursively();
        review::writePresetFixture (presets, { "Drums/Kick Punch", "Drums/Snare Crack", "Drums/Rooms/Wide", "Drums/Tight" });
        const auto drums = presets.getChildFile ("Drums").getFullPathName().toStdString();

        for (const char* name : { "/Caf\xe9 Takes", "/Old \xc1\xbf\xc1\xbf Kits", "/Kl\xc3\xa4nge" })
            ::mkdir ((drums + name).c_str(), 0755);

        const auto nowhere = juce::File::createTempFile ("no-dialog-programs");
        nowhere.createDirectory();
        const std::string path = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
        ::setenv ("PATH", nowhere.getFullPathName().toRawUTF8(), 1);

        {
            BrowserOnScreen screen (backgroundNumber);
            screen.browser->onFolderSelected (presets.getChildFile ("Drums"));
            screen.browser->askUserToSavePreset();
            review::pump (600);
            review::photographDesktop (out, fileName);
        }

        ::setenv ("PATH", path.c_str(), 1);
        nowhere.deleteRecursively();
        platform::deletePermanently (presets);
    }

    const review::Registration registration ("browser-box", [] (const juce::File& output) {
        if (std::getenv ("DISPLAY") == nullptr || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            std::puts ("browser-box: needs a display; tools/review.sh runs it under xvfb-run");
            return;
        }

        testenv::ignoreXErrors();
        PictureSeam realPictures (false);
        drawKeptInBoth (output, 16, "browser-box-keptinboth-dark.png");
        drawKeptInBoth (output, 71, "browser-box-keptinboth-bright.png");
        drawDropEndingInABox (output, 16, "browser-box-drop-dark.png");
        drawDropEndingInABox (output, 71, "browser-box-drop-bright.png");
        drawOwnFileDialog (output, 16, "browser-box-save-dialog.png");
    });
}
