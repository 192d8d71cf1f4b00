#include "editor/PluginEditor.h"

#include "editor/PanelLayout.h"
#include "editor/PanelTheme.h"
#include "platform/MessageBox.h"
#include "platform/Opener.h"
#include "platform/WarningDialog.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetFileWriter.h"

namespace
{
    juce::String themeWriteFailureText (int failed, int readOnly)
    {
        juce::StringArray lines;

        if (failed > 0)
            lines.add (failed == 1 ? juce::String ("1 preset file could not be written; it keeps its former theme setting.")
                                   : juce::String (failed) + " preset files could not be written; they keep their former theme setting.");

        if (readOnly > 0)
            lines.add (readOnly == 1 ? juce::String ("1 read-only preset file was not written; it keeps its former theme setting.")
                                     : juce::String (readOnly) + " read-only preset files were not written; they keep their former theme setting.");

        return lines.joinIntoString ("\n");
    }
}

//==============================================================================
void PluginEditor::buildWindowMenu()
{
    windowMenu.clear();

    juce::PopupMenu printMode, darkMode, guides, themes;
    printMode.addItem (guideEnglishId, "English");
    printMode.addItem (guideGermanId, "German");
    printMode.addItem (guideJapaneseId, "Japanese");
    darkMode.addItem (guideEnglishDarkId, "English");
    darkMode.addItem (guideGermanDarkId, "German");
    darkMode.addItem (guideJapaneseDarkId, "Japanese");
    guides.addSubMenu ("Print Mode", printMode);
    guides.addSubMenu ("Dark Mode", darkMode);

    // Stored 1 dark, 2 bright, 3 follow the theme switch; a missing entry or 0
    // follows the switch too, as the panel reads it, and ticks "Preset".
    const auto option = PanelTheme::themeOption (processor.extraState.themeOption());

    themes.addItem (themeBrightId, "Bright", true, option == 1);
    themes.addItem (themeDarkId, "Dark", true, option == 0);
    themes.addItem (themePresetId, "Preset", true, option != 0 && option != 1);

    windowMenu.addItem (aboutId, "About");
    windowMenu.addSubMenu ("User Guide", guides);
    windowMenu.addSubMenu ("Theme Settings", themes);
    windowMenu.addItem (setDefaultSizeId, "Set Default Size");
}

void PluginEditor::windowMenuHandler (int id)
{
    switch (id)
    {
        case aboutId:
            showAboutBox();
            break;

        case guideEnglishId:
            openUserGuide (userGuideFiles[0]);
            break;
        case guideGermanId:
            openUserGuide (userGuideFiles[1]);
            break;
        case guideJapaneseId:
            openUserGuide (userGuideFiles[2]);
            break;
        case guideEnglishDarkId:
            openUserGuide (userGuideFiles[3]);
            break;
        case guideGermanDarkId:
            openUserGuide (userGuideFiles[4]);
            break;
        case guideJapaneseDarkId:
            openUserGuide (userGuideFiles[5]);
            break;

        case themeBrightId:
            chooseTheme (2);
            break;
        case themeDarkId:
            chooseTheme (1);
            break;
        case themePresetId:
            chooseTheme (3);
            break;

        case setDefaultSizeId:
            setDefaultPresetWidthAndHeight ((float) getWidth(), (float) getHeight());
            mainPanel.saveCurrentPluginWindowSize();
            break;

        default:
            break;
    }
}

void PluginEditor::showAboutBox()
{
    // Taken before the box is shown, so the picture holds the panel.
    const auto snapshot = createComponentSnapshot (panelArea(), true, 1.0f);

    aboutBox.isShown = 1;

    aboutSnapshot = snapshot.createCopy();

    juce::ImageConvolutionKernel kernel (7);

    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            kernel.setKernelValue (x, y, std::exp (-(float) ((x - 3) * (x - 3) + (y - 3) * (y - 3)) / 18.0f));

    kernel.setOverallSum (1.0f);
    kernel.applyToImage (aboutSnapshot, snapshot, snapshot.getBounds());
}

void PluginEditor::openUserGuide (const juce::File& guide)
{
    // A folder of the guide's name is not a guide; nothing is ever run.
    if (guide.existsAsFile())
        platform::openUrl (juce::URL (guide).toString (false));
    else
        displayNoFileFoundMessage();
}

void PluginEditor::displayNoFileFoundMessage()
{
    platform::showWarningDialog ("WARNING", "File does not exist!");
}

void PluginEditor::chooseTheme (int option)
{
    processor.extraState.setThemeOption (option);

    // Every preset, in sub-folders too, so that no preset brings back another
    // theme; a large library is written while the window stays usable. Presets
    // without entries of their own get 0, which follows the theme switch.
    processor.presetFileWriter.write ({ processor.presetsFolder, juce::String (option), Globals::pThemeOpt, Globals::pEXTRATree, "0" },
                                      [] (GlobalOption::Outcome outcome) {
                                          if (outcome.failed > 0 || outcome.readOnly > 0)
                                              platform::showMessageBox ("Theme Settings", themeWriteFailureText (outcome.failed, outcome.readOnly));
                                      });
    mainPanel.checkBackgroundImg();

    // The host learns of the change; the current preset's file holds it too,
    // so the preset is not marked modified by it.
    processor.extraState.noteChangeForHostInEveryPreset();
}

void PluginEditor::setDefaultPresetWidthAndHeight (float width, float height)
{
    // Written by the processor's preset writer after what it was given before
    // (the layout switch's edits, an option for every preset, the start-up
    // upkeep), so that none of them writes over it; what still waits when the
    // window closes is written then.
    processor.presetFileWriter.defaultPresetEdits.setDefaultSize (processor.presetsFolder, width, height, PanelLayout::designWidth, processor.designHeight);
}
