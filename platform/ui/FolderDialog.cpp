/*
 * Sends each folder request to the installed handler, if there is one, and otherwise opens Qt's
 * folder chooser over the active window.
 */
#include "platform/ui/FolderDialog.h"

#include <QApplication>
#include <QFileDialog>

namespace ui {

namespace {

FolderDialogHandler& Handler() {
  static FolderDialogHandler handler;
  return handler;
}

}  // namespace

FolderDialogHandler SetFolderDialogHandler(FolderDialogHandler handler) {
  // The old handler is moved out before the new one is assigned, so it can be handed back to the
  // caller.
  FolderDialogHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

QString RunFolderDialog(const FolderDialogRequest& request) {
  if (Handler()) return Handler()(request);
  return QFileDialog::getExistingDirectory(QApplication::activeWindow(), request.Title, request.InitialDir);
}

}  // namespace ui
