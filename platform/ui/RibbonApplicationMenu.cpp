// The ribbon's application menu, and how screen readers reach it.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include "platform/ui/Ribbon.h"

TApplicationMenu::TApplicationMenu(QWidget* parent) : QMenu(parent) {
  setFont(TBarManager::ItemFont());
  setMinimumWidth(180);
  const TRibbonColors c = TRibbonColors::Blue();
  setStyleSheet(QStringLiteral("QMenu { background: #FBFCFE; border: 1px solid %1; padding: 3px; }"
                               "QMenu::item { color: %2; padding: 6px 32px 6px 30px; border: 1px solid "
                               "transparent; border-radius: 2px; }"
                               "QMenu::item:selected { border-color: %3; background: qlineargradient("
                               "x1:0, y1:0, x2:0, y2:1, stop:0 %4, stop:1 %5); }"
                               "QMenu::icon { padding-left: 6px; }")
                    .arg(c.PanelBorder.name(), c.ItemText.name(), c.HotBorder.name(), c.HotTop.name(),
                         c.HotBottom.name()));
}

TBarButton* TApplicationMenu::AddButton(const QString& name, const QString& caption, const QIcon& picture) {
  auto* button = new TBarButton(this);
  button->setObjectName(name);
  button->SetCaption(caption);
  if (!picture.isNull()) button->setIcon(picture);
  addAction(button);
  return button;
}

namespace ui {

namespace {

// The menu is a popup with no place in the window's tree until it is open: its button
// holds it for screen readers, which can open it or press its items from there.
class ApplicationButtonAccessible final : public QAccessibleWidget {
 public:
  explicit ApplicationButtonAccessible(QAbstractButton* button)
      : QAccessibleWidget(button, QAccessible::ButtonMenu), button_(button) {}

  int childCount() const override { return Menu() != nullptr ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && Menu() != nullptr ? QAccessible::queryAccessibleInterface(Menu()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && Menu() != nullptr && child->object() == Menu() ? 0 : -1;
  }
  QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
  void doAction(const QString& name) override {
    if (button_ && (name == pressAction() || name == showMenuAction())) button_->click();
  }

 private:
  QMenu* Menu() const {
    const auto* ribbon = button_ ? qobject_cast<const TRibbon*>(button_->parentWidget()) : nullptr;
    return ribbon != nullptr ? ribbon->ApplicationMenu() : nullptr;
  }

  QPointer<QAbstractButton> button_;
};

QAccessibleInterface* ApplicationButtonFactory(const QString& /*className*/, QObject* object) {
  auto* button = qobject_cast<QAbstractButton*>(object);
  // The ribbon may still be under construction when its button is first asked about, so
  // only the name is checked here; the menu is looked up on each question.
  if (button == nullptr || button->objectName() != QLatin1String("RibbonApplicationButton")) return nullptr;
  return new ApplicationButtonAccessible(button);
}

}  // namespace

void InstallRibbonAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(ApplicationButtonFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace ui
