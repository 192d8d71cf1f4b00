/*
 * Handles clicks, knob changes, timer ticks and mouse events for the panel. buttonClicked acts on
 * the A/B compare, window-size, compact-layout and theme switches, and then turns any ratio or
 * knee step button into a knob value. Twins are sliders that lie over stepped knobs: when their
 * step switch is on, a twin's value picks an entry from its table for the knob. Timer 4 keeps the
 * oversampling and link controls' alpha in step with their state and repaints lamps that changed.
 * Timer 0 shows or hides the twins and runs the held-key section bypass. Mouse events on a twin
 * are replayed as events on its knob's look.
 */
#include "editor/MainInput.h"
#include "editor/R46GUI.h"
#include "platform/Locations.h"
#include "presets/PresetFormat.h"
#include "presets/PresetPaths.h"
#include "processor/PluginProcessor.h"

//==============================================================================
void R46GUI::buttonClicked (juce::Button* b)
{
    if (b == &abBtn)
    {
        const bool slotB = abBtn.getToggleState();
        // The store button's picture follows the slot now shown, frame 1 for slot B and 0 for A.
        abStoreLAF.changeImageOfLAF (LAFs::ButtonLAF::ButtonTypes (8), slotB ? 1 : 0);

        processor.extraState.showCompareSlot (slotB ? 1 : 0);

        // The store button's area and its look are repainted, and the browser then follows the
        // preset name of the slot now shown.
        repaint (abStoreBtn.getBounds());
        abStoreLAF.repaint();
        pointBrowserAtCurrentPreset();
    }
    else if (b == &abStoreBtn)
    {
        processor.extraState.copyIntoHiddenSlot (abBtn.getToggleState());
    }
    else if (b == &saveSizeBtn)
    {
        saveCurrentPluginWindowSize();
        processor.extraState.noteEditOutsideParameters();
    }
    else if (b == &easyBtn)
    {
        // Without layoutFollowsSwitch the whole handler returns here, so the step-button checks
        // below are not reached either.
        if (! layoutFollowsSwitch)
            return;

        // checkBackgroundImg applies the pictures and control visibility of the chosen layout.
        compactLayout = easyBtn.getToggleState();
        checkBackgroundImg();
    }
    else if (b == &themeBtn)
    {
        processor.extraState.setThemeSwitch (themeBtn.getToggleState());
        checkBackgroundImg();
        processor.extraState.noteChangeForHost();
    }

    // The cast only gives a pointer to look up; any button that is not a step button gives -1 and
    // is ignored. A step button at index i sets the knob to entry i of the step table.
    if (const auto i = ratioStepBtns.indexOf (static_cast<juce::ToggleButton*> (b)); i >= 0)
        ratioSldr.setValue (Globals::ratioStepValues[i], juce::sendNotificationAsync);

    if (const auto i = kneeStepBtns.indexOf (static_cast<juce::ToggleButton*> (b)); i >= 0)
        kneeSldr.setValue (Globals::kneeStepValues[i], juce::sendNotificationAsync);
}

void R46GUI::pointBrowserAtCurrentPreset()
{
    const auto root = platform::presetsFolder();
    // The file path is the stored preset name plus the preset extension.
    const auto path = processor.extraState.presetName() + Globals::PresetExtention;

    // A name from a state blob may point anywhere: outside the preset folder the
    // browser only lists the folder itself and records nothing.
    const bool inside = PresetPaths::isInside (root, path);
    // Outside the folder, the file stays empty and the browser lists the preset folder itself.
    const auto file = inside ? PresetPaths::resolve (root, path) : juce::File();
    const auto folder = inside ? file.getParentDirectory() : root;

    presetManager.rebuildTree (folder);
    auto& model = presetManager.listModel;
    model.setDirectory (folder);

    if (inside)
    {
        // The row is chosen by comparing full path names; with no match, no row is selected.
        for (int row = 0; row < model.presetFiles.size(); ++row)
        {
            if (model.presetFiles.getReference (row).getFullPathName() == file.getFullPathName())
            {
                presetManager.presetList.selectRow (row);
                break;
            }
        }
    }

    model.setDirectory (model.currentFolder);
    presetManager.presetList.updateContent();

    // Only a preset inside the folder is written to the browser's state.
    if (inside)
        presetManager.saveToState (file);

    presetManager.repaint();
}

void R46GUI::saveCurrentPluginWindowSize()
{
    // The host is told, so it can save the state that now holds this size.
    processor.extraState.setWindowSize (getWidth(), getHeight());
    processor.extraState.noteChangeForHost();
}

//==============================================================================
void R46GUI::sliderValueChanged (juce::Slider* s)
{
    // Each twin returns here, whether or not its switch is on, so a twin never reaches the limiter
    // check. With the switch on, its value is cut to a whole index: 2.7 gives entry 2 of its
    // table.
    for (auto& t : twins())
    {
        if (s == t.twin)
        {
            if (t.stepSwitch->getToggleState())
            {
                t.knob->setValue ((*t.table)[(int) t.twin->getValue()], juce::sendNotificationAsync);
                t.knobLAF->stepModeFlag = 1;
            }

            return;
        }
    }

    if (s == &bwLimiterModeSldr)
        updateLimiterControls();
}

void R46GUI::updateLimiterControls()
{
    // Exact comparison: 1 shows threshold, release and meter, 2 shows threshold, clipper knee and
    // meter, and any other value hides all four.
    const auto mode = bwLimiterModeSldr.getValue();
    const bool limiter = mode == 1.0, clipper = mode == 2.0;

    bwLimiterThrSldr.setVisible (limiter || clipper);
    outputGrMeter.setVisible (limiter || clipper);
    bwLimiterRlsSldr.setVisible (limiter);
    clipperKneeSldr.setVisible (clipper);

    repaint();
    outputGrMeter.repaint();
}

//==============================================================================
void R46GUI::tickFrom (EditorClock& clock)
{
    // The panel has timer 0 every 100 and timer 4 every 30; each child ticks on its own timer at
    // its own period.
    clock.add (*this, 0, 100);
    clock.add (*this, 4, 30);
    clock.add (ioMeter, IOMeter::tickTimer, IOMeter::tickMilliseconds);
    clock.add (outputGrMeter, 0, meters::GRMeter::tickMilliseconds);
    clock.add (sectionGrMeter, 0, meters::GRMeter::tickMilliseconds);
    clock.add (extraComponent, 0, ExtraComponent::tickMilliseconds);
    clock.add (presetManager, 0, MPresetManager::diskTickMilliseconds);
}

void R46GUI::timerCallback (int timerID)
{
    if (timerID == 4)
    {
        // Alpha above or below 0.5 records what is shown, so a repaint happens only when the
        // switch state has changed.
        if (osBtn.getToggleState() && osTypeSldr.getAlpha() < 0.5f)
        {
            osTypeSldr.setAlpha (1.0f);
            osTypeSldr.repaint();
        }
        else if (! osBtn.getToggleState() && osTypeSldr.getAlpha() > 0.5f)
        {
            osTypeSldr.setAlpha (0.0f);
            osTypeSldr.repaint();
        }

        const bool stereo = mainInputIsStereo (processor);

        // True when a stereo input has the link controls hidden, or a mono input has them shown.
        if (stereo == (linkSldr.getAlpha() < 0.5f))
        {
            for (auto* c : std::initializer_list<juce::Component*> { &linkSldr, &linkStepSldr, &linkStepContBtn })
                c->setAlpha (stereo ? 1.0f : 0.0f);

            repaint();
        }

        repaintChangedLamps();
    }
    else if (timerID == 0)
    {
        // Twins are settled first; then the bypass runs for every section, and enabling runs
        // afterwards for every section.
        showTwinsWhereWanted();

        for (auto [a, b] : sectionPairs())
            disableParam (*a, *b);

        for (auto [a, b] : sectionPairs())
            enableParam (*a, *b);
    }
}

void R46GUI::showTwinsWhereWanted()
{
    // A twin lies over its knob and takes the mouse for it: where the knob is not
    // offered (another layout, a mono input) the twin must not be there either.
    for (auto& t : twins())
    {
        const bool on = t.stepSwitch->getToggleState();
        // The twin is wanted only while its step switch is on and its knob is visible.
        const bool wanted = on && t.knob->isVisible();

        // The knob's value text depends on its step switch ("OFF" is a step's
        // name), so the text box is written anew when the switch has moved.
        if (t.knobLAF->stepModeFlag != (on ? 1 : 0))
        {
            t.knobLAF->stepModeFlag = on ? 1 : 0;
            t.knob->updateText();
            t.knob->repaint();
        }

        if (wanted && ! t.twin->isVisible())
        {
            t.knobLAF->stepModeFlag = 1;
            followKnob (t);
            t.twin->setVisible (true);
            // Pushes the twin's current step to the knob at once, instead of waiting for the twin
            // to move.
            sliderValueChanged (t.twin);
            repaint();
        }
        else if (! wanted && t.twin->isVisible())
        {
            t.twin->setVisible (false);
            repaint();
        }
    }
}

std::array<std::pair<juce::Component*, juce::Component*>, 7> R46GUI::sectionPairs()
{
    // A pair naming one control twice is a one-control section, whose parameter is simply set
    // twice.
    return { { { &scHpfFreqSldr, &scHpfFeelBtn }, { &odSldr, &odSldr }, { &linkSldr, &linkStepSldr }, { &txInSldr, &trimOutSldr }, { &dynamicsSldr, &dynamicsSldr }, { &biasSldr, &biasSldr }, { &mixSldr, &mixSldr } } };
}

namespace
{
    // Control, Option (Alt) and Command, the keys the section bypass looks at.
    int chordOf (const juce::ModifierKeys& keys)
    {
        // Masking drops Shift and the mouse-button flags, so only these three keys are compared.
        return keys.getRawFlags() & (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);
    }

    void showSection (juce::Component& c, bool on)
    {
        // A section that is off is half transparent and takes no mouse input.
        c.setAlpha (on ? 1.0f : 0.5f);
        c.setEnabled (on);
        c.repaint();
    }
}

void R46GUI::disableParam (juce::Component& a, juce::Component& b)
{
    // Option + Command; on Linux Command is Ctrl, so Ctrl held "as well" cannot be told apart.
    const auto optionCommand = juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

    // The chord must match exactly: a held Ctrl, where it is not Command, stops the bypass.
    if (chordOf (juce::ModifierKeys::currentModifiers) != optionCommand)
        return;

    if (! isMouseOverOrDragging (a) && ! isMouseOverOrDragging (b))
        return;

    // Acts only when either parameter is on, then turns both off.
    if (processor.getParam (a.getName()) || processor.getParam (b.getName()))
    {
        processor.setParam (a.getName(), 0);
        processor.setParam (b.getName(), 0);
        showSection (a, false);
        showSection (b, false);
    }
}

void R46GUI::enableParam (juce::Component& a, juce::Component& b)
{
    const auto keys = juce::ModifierKeys::currentModifiers;

    // Nothing is turned back on while Alt or Command is held. Once both keys are up, every pair
    // with a parameter at 0 is set back to 1, whether or not the mouse is over it.
    if (keys.isAltDown() || keys.isCommandDown())
        return;

    // A section whose parameters are both already on is left alone.
    if (processor.getParam (a.getName()) && processor.getParam (b.getName()))
        return;

    processor.setParam (a.getName(), 1);
    processor.setParam (b.getName(), 1);
    showSection (a, true);
    showSection (b, true);
}

//==============================================================================
void R46GUI::mouseMove (const juce::MouseEvent& e) { forwardMouse (e, 0); }
// Kinds are 0 move, 1 exit, 2 enter, 3 down and 4 up, matching simulateMouseEvent's switch.
void R46GUI::mouseExit (const juce::MouseEvent& e) { forwardMouse (e, 1); }
void R46GUI::mouseEnter (const juce::MouseEvent& e) { forwardMouse (e, 2); }
void R46GUI::mouseDown (const juce::MouseEvent& e) { forwardMouse (e, 3); }
void R46GUI::mouseUp (const juce::MouseEvent& e) { forwardMouse (e, 4); }

void R46GUI::forwardMouse (const juce::MouseEvent& e, int kind)
{
    // The twins stand over their knobs; the knobs' looks show the hover and click effects.
    for (auto& t : twins())
        if (e.eventComponent == t.twin)
            simulateMouseEvent (t.knobLAF, kind);
}

void R46GUI::simulateMouseEvent (juce::Component* target, int kind)
{
    // A missing look or an unknown kind is ignored.
    if (target == nullptr || kind < 0 || kind > 4)
        return;

    // The centre is cut to whole pixels: a width of 75 gives 37.
    const juce::Point<float> centre ((float) (int) (0.5 * target->getWidth()), (float) (int) (0.5 * target->getHeight()));
    const auto now = juce::Time::getCurrentTime();
    // A made-up event at the look's centre, carrying the current modifier keys and the same time
    // for its event and its press.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys::currentModifiers,
                              1.0f, 1.0f, 1.0f, 1.0f, 1.0f, target, target, now, centre, now, 0, false);

    switch (kind)
    {
        case 0:
            target->mouseMove (e);
            break;
        case 1:
            target->mouseExit (e);
            break;
        case 2:
            target->mouseEnter (e);
            break;
        case 3:
            target->mouseDown (e);
            break;
        case 4:
            target->mouseUp (e);
            break;
        default:
            break;
    }
}
