#pragma once

// Pickers, sliders and steppers take the mouse wheel only while they have the keyboard focus:
// over an unfocused one the wheel scrolls the page it sits in (the nearest scroll area) and
// changes nothing, so scrolling a form never edits a setting by accident. The wheel also no
// longer gives them the focus.
namespace WheelGuard {

// Installs the guard for the whole application, once; later calls do nothing. Controls
// polished from then on are covered, and so are the ones that exist already.
void install();

} // namespace WheelGuard
