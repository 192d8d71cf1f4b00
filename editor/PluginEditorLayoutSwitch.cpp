#include "editor/PluginEditor.h"

#include "editor/PanelTheme.h"
#include "look/LookChange.h"
#include "look/PanelPicture.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"

void PluginEditor::startLayoutSwitch()
{
    auto& easy = mainPanel.easyBtn;
    auto& overlay = mainPanel.transitionComponent;
    const bool compact = easy.getToggleState();

    easy.hitArea = { 0.0f, 0.0f, 0.0f, 0.0f };

    // From the window's own origin, so nothing is left unfaded however the host
    // places the window. Hidden until it has a picture of the window to fade
    // over: shown now, it would have the whole window painted again at once.
    addChildComponent (overlay);
    overlay.toFront (false);
    overlay.setBounds (0, 0, getWidth(), 3 * getHeight());

    const juce::Component::SafePointer<PluginEditor> self (this);
    overlay.onFadedIn = [self] {
        if (self != nullptr)
            self->onLayoutFadedIn();
    };
    overlay.onFadedOut = [self] {
        if (self != nullptr)
            self->onLayoutFadedOut();
    };

    // Black until every picture of the new layout is made, so that the fade
    // back shows it whole.
    overlay.holdBlackWhile = [] { return LookChange::isPending(); };

    // Faded over pictures of the window taken a band a step: nothing beneath
    // is painted while it fades.
    overlay.pictured = this;
    overlay.makeRoomAhead();
    overlay.startTimer (TransitionComponent::fadeInTimer, TransitionComponent::stepMilliseconds);

    processor.setDefaultPresetParam (compact ? 2 : 1, Globals::pEasyBtn, Globals::pEXTRATree);
    processor.extraState.setLayoutSwitch (compact);
}

void PluginEditor::onLayoutFadedIn()
{
    // The old layout stayed whole until now; the new one is laid out at the
    // new size before its pictures are named, so that they are made once, at
    // the size they are shown at.
    const bool compact = mainPanel.easyBtn.getToggleState();
    mainPanel.setCompactLayout (compact);
    processor.designHeight = PanelTheme::designHeight (compact);
    processor.extraState.setWindowWidth (getWidth());
    processor.setDefaultPresetParam (processor.extraState.windowWidth(), Globals::pWindowWidth, Globals::pEXTRATree);
    fitWindowToLayout();
    mainPanel.checkBackgroundImg();
    processor.extraState.noteChangeForHost();
}

void PluginEditor::onLayoutFadedOut()
{
    mainPanel.easyBtn.hitArea = { 0.0f, 0.0f, 1.0f, 1.0f };

    // The panel shows again what the fade showed: painted into the window,
    // not into a fresh picture of its own first.
    if (auto* kept = dynamic_cast<PanelPicture*> (mainPanel.getCachedComponentImage()))
        kept->paintNextWholeStraight();
}
