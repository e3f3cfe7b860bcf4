#include "platform/ui/DialogParent.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// The window last acted in, and the window that one stands over (a dialog's opener),
// which takes over when a dialog is gone.
struct InputWindows {
  QPointer<QWidget> last;
  QPointer<QWidget> opener;
};

InputWindows& Input() {
  static InputWindows windows;
  return windows;
}

bool Shown(const QWidget* window) {
  return window != nullptr && window->isVisible();
}

class InputWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
      if (auto* widget = qobject_cast<QWidget*>(watched)) {
        QWidget* window = widget->window();
        // Menus and drop-down lists open nothing themselves: their window's command does.
        if (window != nullptr && !(window->windowFlags() & Qt::Popup).testFlag(Qt::Popup)) {
          Input().last = window;
          Input().opener = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
        }
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void TrackDialogParents() {
  static QPointer<InputWatcher> watcher;
  if (watcher || qApp == nullptr) return;
  watcher = new InputWatcher(qApp);
  qApp->installEventFilter(watcher);
}

QWidget* DialogParent() {
  QWidget* last = Shown(Input().last) ? Input().last.data() : Input().opener.data();
  if (Shown(last)) {
    // While a modal window is up, only it (or what it opened) can have asked.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == last || modal->isAncestorOf(last)) return last;
    return modal;
  }
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

}  // namespace ui
