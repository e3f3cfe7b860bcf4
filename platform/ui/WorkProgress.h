#pragma once

#include <QString>
#include <memory>

class QProgressDialog;

namespace ui {

// A modal progress window for work that cannot be cancelled halfway (a copy being
// checked): shown at once, it keeps the windows painted while the work goes on.
class WorkProgress {
 public:
  explicit WorkProgress(const QString& text);
  ~WorkProgress();
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  void Step(int percent);
  void SetText(const QString& text);

 private:
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace ui
