/*
 * Wraps a modal QProgressDialog over the active window with no cancel button. Step moves the bar,
 * and SetText changes the label and accessible name and then handles pending events so the new
 * text gets painted.
 */
#include "platform/ui/WorkProgress.h"

#include <QApplication>
#include <QProgressDialog>

namespace ui {

WorkProgress::WorkProgress(const QString& text)
    : dialog_(std::make_unique<QProgressDialog>(text, QString(), 0, 100, QApplication::activeWindow())) {
  dialog_->setObjectName(QStringLiteral("WorkProgress"));
  dialog_->setAccessibleDescription(dialog_->objectName());
  dialog_->setAccessibleName(text);
  dialog_->setWindowTitle(QApplication::applicationDisplayName());
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setCancelButton(nullptr);
  // Zero delay shows the window at once, and without auto close or reset, reaching 100 neither
  // hides the dialog nor sets it back to zero.
  dialog_->setMinimumDuration(0);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setValue(0);
}

WorkProgress::~WorkProgress() = default;

void WorkProgress::Step(int percent) {
  // Modal: setValue handles the pending events, so the windows stay painted.
  dialog_->setValue(percent);
}

void WorkProgress::SetText(const QString& text) {
  dialog_->setLabelText(text);
  dialog_->setAccessibleName(text);
  // Unlike Step's setValue, changing the label handles no events, so this repaints the new text
  // now.
  QApplication::processEvents();
}

}  // namespace ui
