#pragma once

#include <QString>
#include <functional>

// The folder-choice dialog, as a service tests can answer.
namespace ui {

struct FolderDialogRequest {
  QString InitialDir;
  QString Title;
};

// Returns the chosen folder, or an empty text when the user cancels.
using FolderDialogHandler = std::function<QString(const FolderDialogRequest& request)>;
// Installs a handler; returns the previous one. An empty handler restores the real dialog.
FolderDialogHandler SetFolderDialogHandler(FolderDialogHandler handler);
QString RunFolderDialog(const FolderDialogRequest& request);

}  // namespace ui
