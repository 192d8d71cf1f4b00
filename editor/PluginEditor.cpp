#include "editor/PluginEditor.h"

#include "editor/MainInput.h"
#include "editor/PanelLayout.h"
#include "editor/PanelTheme.h"
#include "look/PanelPicture.h"
#include "look/SizeSettle.h"
#include "platform/Locations.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetFileWriter.h"

#include <cmath>
#include <limits>
#include <utility>

namespace
{
    const char* const userGuideSuffixes[] { "EN.pdf", "DE.pdf", "JA.pdf", "EN_D.pdf", "DE_D.pdf", "JA_D.pdf" };

    int whole (double v)
    {
        return (int) v;
    }
}

PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      mainPanel (p),
      menuLAF (LAFs::ButtonLAF::ButtonTypes (9), true, false),
      aboutBox (p)
{
    for (size_t i = 0; i < userGuideFiles.size(); ++i)
        userGuideFiles[i] = platform::userGuideFile (juce::String ("R46 Tarnwell User Guide-") + userGuideSuffixes[i]);

    // The layout changes behind the fade, at black (startLayoutSwitch).
    mainPanel.layoutFollowsSwitch = false;
    mainPanel.easyBtn.addListener (this);

    // Keys never reach the layout switch, so no key can start a second switch
    // while one is fading.
    mainPanel.easyBtn.setWantsKeyboardFocus (false);

    // Every paint fills the window (the panel its own part), so nothing behind it is drawn.
    setOpaque (true);
    setConstrainer (&windowShape);
    setupWindow();

    menuBtn.setClickingTogglesState (true);
    menuBtn.setLookAndFeel (&menuLAF);
    menuBtn.addListener (this);
    addAndMakeVisible (menuBtn);

    // Built hidden: the first tick has nothing to apply, and repaints nothing.
    addChildComponent (aboutBox);
    aboutBox.shownApplied = aboutBox.isShown;

    clock.add (*this, 4, 30);
    mainPanel.tickFrom (clock);
    clock.runOnRefreshesOf (*this);

    // Keep the version found in the state before stamping our own, so the
    // editor can tell a state saved by another version.
    processor.extraState.previousVersion = processor.extraState.version();
    processor.extraState.setVersion (aboutBox.versionText);

    mainPanel.setVisible (true);
    addMouseListener (this, true);
}

PluginEditor::~PluginEditor()
{
    windowMenu.clear();
    juce::PopupMenu::dismissAllActiveMenus();

    stopTimer (4);
    stopTimer (settleTimer);
    SizeSettle::settled (this);
    removeMouseListener (this);

    // The overlay belongs to the panel but may hang in this window, fading, with
    // callbacks that point here.
    auto& overlay = mainPanel.transitionComponent;
    overlay.stopTimer (TransitionComponent::fadeInTimer);
    overlay.stopTimer (TransitionComponent::holdTimer);
    overlay.stopTimer (TransitionComponent::fadeOutTimer);
    overlay.onFadedIn = nullptr;
    overlay.onFadedOut = nullptr;
    removeChildComponent (&overlay);

    mainPanel.easyBtn.removeListener (this);
    menuBtn.removeListener (this);

    // What the window's layout switch changed in the Default preset is on
    // the disk once the window is gone.
    processor.presetFileWriter.defaultPresetEdits.writeWaiting();
    menuBtn.setLookAndFeel (nullptr);
}

double PluginEditor::designHeight() const
{
    return processor.designHeight;
}

//==============================================================================
void PluginEditor::setInitialSize()
{
    const auto size = initialSize();
    setSize (size.x, size.y);
    repaint();
}

juce::Point<int> PluginEditor::initialSize()
{
    const auto previousHeight = processor.designHeight;
    const double savedWidth = processor.extraState.windowWidth();
    const bool compact = PanelTheme::compactSwitchStartsOn (processor.extraState.layoutSwitch());

    mainPanel.easyBtn.setToggleState (compact, juce::dontSendNotification);
    processor.designHeight = PanelTheme::designHeight (compact);

    // A remembered size counts within what fits the screen now: the screen or
    // its scale may have changed since.
    if (savedWidth > 0.0)
    {
        // Headless there is no work area to keep to.
        const auto largest = largestWidth() > 0 ? juce::jmax (smallestWidth(), largestWidth()) : std::numeric_limits<int>::max();
        const auto width = juce::jlimit (smallestWidth(), largest, whole (savedWidth));
        return { width, whole (width / PanelLayout::designWidth * processor.designHeight) };
    }

    if (smallestWidth() < (int) PanelLayout::designWidth)
        return { smallestWidth(), whole (smallestWidth() / PanelLayout::designWidth * processor.designHeight) };

    return { (int) PanelLayout::designWidth, whole (previousHeight) };
}

juce::Rectangle<int> PluginEditor::workArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (auto* main = displays.getPrimaryDisplay())
        return main->userArea;

    return displays.getTotalBounds (true);
}

int PluginEditor::largestWidth() const
{
    // The widest panel whose window keeps a tenth of the work area free both ways.
    const auto area = workArea();
    return whole (juce::jmin (0.9 * area.getWidth(), 0.9 * area.getHeight() * PanelLayout::designWidth / designHeight()));
}

int PluginEditor::smallestWidth() const
{
    // Headless there is no work area, and the design size holds.
    const auto fits = largestWidth();
    return fits > 0 ? juce::jmin ((int) PanelLayout::designWidth, fits) : (int) PanelLayout::designWidth;
}

void PluginEditor::setupWindow()
{
    setInitialSize();
    limitWindowToLayout();

    // As the framework's own limits do: the current size is held to them.
    setBoundsConstrained (getBounds());
    getConstrainer()->setFixedAspectRatio (PanelLayout::designWidth / designHeight());

    addAndMakeVisible (mainPanel);

    // A size that always differs from the final one, so that resized() runs
    // once the layout in force is known.
    setSize (whole (PanelLayout::designWidth + 5.0 * PanelLayout::designWidth / designHeight()), whole (designHeight() + 5.0));
    setInitialSize();
    getConstrainer()->setFixedAspectRatio (PanelLayout::designWidth / designHeight());
}

void PluginEditor::limitWindowToLayout()
{
    const auto userArea = workArea();

    // On a screen whose work area is smaller than the panel (a small screen, or
    // a large display scale), the window may shrink until it fits.
    const int minW = smallestWidth(), minH = whole (minW / PanelLayout::designWidth * designHeight());
    const int maxW = juce::jmax (minW, (int) (0.9f * (float) userArea.getWidth()));
    const int maxH = juce::jmax (minH, (int) (0.9f * (float) userArea.getHeight()));
    windowShape.setSizeLimits (minW, minH, maxW, maxH);

    // As the framework's own limits do: the host may resize the window unless
    // the limits leave a single size (no screen, as when the plug-in's
    // description is written).
    setResizable (minW != maxW || minH != maxH, true);
}

void PluginEditor::fitWindowToLayout()
{
    // One size, straight to the new layout's: each size set lays every
    // control out again and rebuilds the knobs' text boxes, and sizes set in
    // a row count as a drag.
    const auto size = initialSize();
    limitWindowToLayout();
    getConstrainer()->setFixedAspectRatio (PanelLayout::designWidth / designHeight());

    const auto sizeBefore = getLocalBounds();
    const auto panelBefore = mainPanel.getBounds();
    setSize (size.x, size.y);

    // A host that keeps its window's size (refusing the new one, or already
    // at it): the window's whole set-up, which places the panel for the new
    // layout's proportions however the host answers.
    if (getLocalBounds() == sizeBefore || getWidth() != size.x || getHeight() != size.y)
    {
        setupWindow();
        return;
    }

    if (mainPanel.getBounds() == panelBefore)
        mainPanel.resized();

    repaint();
}

void PluginEditor::parentHierarchyChanged()
{
    auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());

    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone || window == nullptr || windowBroughtInside)
        return;

    // The application's window places itself inside the work area before it
    // takes the wider border of a resizable window, so a window remembered at
    // the area's edge ends a few pixels past it: once shown, it moves back in.
    windowBroughtInside = true;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (window)] {
        if (safe == nullptr)
            return;

        const auto bounds = safe->getBounds();

        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds))
            if (! display->userArea.contains (bounds))
                safe->setTopLeftPosition (bounds.constrainedWithin (display->userArea).getPosition());
    });
}

juce::Rectangle<int> PluginEditor::panelArea() const
{
    // The window normally has the layout's proportions. A host may keep
    // another size (one that refuses the resize of a layout switch, or lets
    // the user drag its window freely): the layout is then drawn whole, as
    // large as fits, in the middle of the window.
    const auto aspect = PanelLayout::designWidth / designHeight();
    const auto w = getWidth(), h = getHeight();

    // Within the rounding of a height worked out from a width, the whole window.
    if (w <= 0 || h <= 0 || std::abs (h - w / aspect) < 1.5)
        return getLocalBounds();

    if ((double) w / h > aspect)
    {
        const auto width = whole (h * aspect);
        return { (w - width) / 2, 0, width, h };
    }

    const auto height = whole (w / aspect);
    return { 0, (h - height) / 2, w, height };
}

void PluginEditor::resized()
{
    // A window dragged larger or smaller resizes the editor at every step:
    // new frames are made once it holds still.
    SizeSettle::moved (this);
    startTimer (settleTimer, SizeSettle::holdStillMilliseconds);
    sizeShownMs = juce::Time::getMillisecondCounterHiRes();
    sizeShown = false;

    const auto panel = panelArea();

    // What the panel shows now stands in, stretched, until the new size
    // holds still: this may be a drag's first step. Meanwhile its controls
    // stay where they are and are laid out once, when the size holds still.
    auto* kept = dynamic_cast<PanelPicture*> (mainPanel.getCachedComponentImage());

    if (kept != nullptr)
        kept->keepBeforeResize (panel);

    {
        const juce::ScopedValueSetter<bool> hold (mainPanel.holdsLayout, kept != nullptr && kept->standsInFor (panel));
        mainPanel.setBounds (panel);
    }

    const bool compact = mainPanel.showsCompact();
    const auto about = compact ? PanelLayout::Area { 281.0f, 25.0f, 350.0f, 235.0f }
                               : PanelLayout::Area { 281.0f, 80.5f, 400.0f, 250.0f };
    aboutBox.setBounds (PanelLayout::scale (about, panel.getWidth(), panel.getHeight(), designHeight()) + panel.getPosition());
    menuBtn.setBounds (PanelLayout::scale ({ 930.0f, 2.5f, 31.0f, 19.0f }, panel.getWidth(), panel.getHeight(), designHeight()) + panel.getPosition());
    menuLAF.setImageArea (menuBtn.getWidth(), menuBtn.getHeight());
}

//==============================================================================
void PluginEditor::timerCallback (int timerID)
{
    if (timerID == settleTimer)
    {
        // The framework's timers count the time a long paint took against a
        // timer started again during it, and come early: still is still only
        // once the size has been shown for the whole while.
        const auto shownFor = juce::Time::getMillisecondCounterHiRes() - sizeShownMs;

        if (shownFor < SizeSettle::holdStillMilliseconds)
        {
            startTimer (settleTimer, juce::jmax (1, (int) std::ceil (SizeSettle::holdStillMilliseconds - shownFor)));
            return;
        }

        stopTimer (settleTimer);
        mainPanel.layOutHeldControls();
        SizeSettle::settled (this);
        return;
    }

    if (timerID != 4)
        return;

    if (aboutBox.isShown != aboutBox.shownApplied)
    {
        const bool shown = aboutBox.isShown != 0;
        aboutBox.setVisible (shown);
        menuBtn.setVisible (! shown);
        mainPanel.setVisible (! shown);
        aboutBox.shownApplied = aboutBox.isShown;
        repaint();
    }

    const bool wanted = mainInputIsStereo (processor);

    if (mainPanel.hissBtn.isVisible() != wanted)
        mainPanel.hissBtn.setVisible (wanted);
}

void PluginEditor::mouseDown (const juce::MouseEvent&)
{
    if (aboutBox.isShown != 0 && ! aboutBox.websiteLink.isMouseOver (false))
        aboutBox.isShown = 0;

    closeBrowserUnlessPressedInside();
}

void PluginEditor::closeBrowserUnlessPressedInside()
{
    auto& browser = mainPanel.presetManager;

    if (! browser.closeButton.isVisible())
        return;

    // Where the mouse is now, not where the event says: the press may come
    // from any child, in its own coordinates.
    const auto local = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
    const auto x = (int) std::nearbyint (local.x), y = (int) std::nearbyint (local.y);
    const auto b = browser.getBounds();

    const bool inside = b.getX() < x && x < b.getRight() && b.getY() < y && y < b.getBottom();

    if (! inside)
        browser.setPMVisibility (false);
}

//==============================================================================
void PluginEditor::paint (juce::Graphics& g)
{
    // Dark beneath the panel: while the layout switch fades, the new layout's
    // shorter panel leaves part of the old, taller window uncovered. The
    // panel paints its own picture (and keeps it, see PanelPicture).
    {
        juce::Graphics::ScopedSaveState state (g);

        if (mainPanel.isVisible())
            g.excludeClipRegion (mainPanel.getBounds());

        g.fillAll (juce::Colour (R46GUI::beneathColour));
    }

    const auto art = mainPanel.backgroundImage.getFrameBounds();
    const auto panel = panelArea();
    const int w = panel.getWidth();

    if (aboutBox.isShown != 0 && ! art.isEmpty() && w > 0)
    {
        const int imageHeight = art.getHeight() * w / art.getWidth();
        const juce::Rectangle<float> target ((float) panel.getX(), (float) panel.getY(), (float) w, (float) imageHeight);

        if (aboutSnapshot.isValid())
            g.drawImage (aboutSnapshot, target, juce::RectanglePlacement::stretchToFit);

        g.setColour (aboutShade.withAlpha (0.2f));
        g.fillAll();
    }

    if (mainPanel.presetManager.presetJustLoaded != 0)
        synchroniseAfterPresetLoad();
}

void PluginEditor::paintOverChildren (juce::Graphics&)
{
    // The size holds still from when a step of a drag is shown, not from when
    // it was asked for: a step painted late on a busy message thread would
    // otherwise end the drag, and the next step be painted whole.
    if (! std::exchange (sizeShown, true))
        sizeShownMs = juce::Time::getMillisecondCounterHiRes();
}

void PluginEditor::synchroniseAfterPresetLoad()
{
    auto& panel = mainPanel;
    panel.twinsFollowKnobs();

    panel.presetManager.presetJustLoaded = 0;

    // Loading a preset never resizes the window: the state keeps the window's size.
    processor.extraState.setWindowSize (getWidth(), getHeight());

    const int mode = (int) processor.extraState.meterMode() - 1;
    panel.ioMeter.modeSldr.setValue (mode, juce::sendNotification);

    panel.themeBtn.setToggleState (PanelTheme::themeSwitchStartsOn (processor.extraState.themeSwitch()),
                                   juce::dontSendNotification);

    panel.presetManager.clearRedDot();
    repaint();
}

//==============================================================================
int PluginEditor::getControlParameterIndex (juce::Component& c)
{
    const auto name = c.getName();
    const auto& parameters = processor.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]))
            if (withId->paramID == name)
                return i;

    return -1;
}

void PluginEditor::buttonClicked (juce::Button* b)
{
    if (b == &menuBtn)
    {
        buildWindowMenu();

        const juce::Component::SafePointer<PluginEditor> self (this);
        windowMenu.showMenuAsync (juce::PopupMenu::Options(), [self] (int id) {
            if (self != nullptr)
                self->windowMenuHandler (id);
        });
    }
    else if (b == &mainPanel.easyBtn)
    {
        startLayoutSwitch();
    }
}
