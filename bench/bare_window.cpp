// The reference of the start-up benchmark: a bare Qt Widgets window the size and title of
// the login window, shown as soon as the application exists.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Área restrita"));
  window.resize(352, 231);
  window.show();
  return app.exec();
}
