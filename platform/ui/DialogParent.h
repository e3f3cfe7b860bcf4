#pragma once

class QWidget;

namespace ui {

// The window a dialog (message box, save dialog, print preview) belongs to: the one the
// operator last pressed a key or a mouse button in, since that is the window whose
// command opens it; else the modal window up, the active one, or none. The dialog is
// stacked above it and shown modally, so it cannot end up behind another window.
QWidget* DialogParent();

// Starts following the operator's input for DialogParent. Safe to call repeatedly; needs
// the QApplication.
void TrackDialogParents();

}  // namespace ui
