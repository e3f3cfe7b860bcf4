#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "tools/AdminCommands.h"

namespace {

// The terminal's settings while echo is off, put back if the user gives up with Ctrl+C.
termios savedTerminal{};
volatile sig_atomic_t echoOff = 0;

void RestoreTerminalAndQuit(int signal) {
  if (echoOff != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Reads one line from the standard input; on a terminal the question is shown and the
// answer is not echoed (echo goes off before the question, so nothing typed after it is
// shown). From a pipe the questions are not printed.
std::optional<QString> ReadSecret(const QString& prompt) {
  const bool terminal = ::isatty(STDIN_FILENO) != 0 && ::tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
  if (terminal) {
    termios quiet = savedTerminal;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    echoOff = 1;
    std::signal(SIGINT, RestoreTerminalAndQuit);
    std::signal(SIGTERM, RestoreTerminalAndQuit);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::cerr << prompt.toStdString() << std::flush;
  }
  std::string line;
  const bool got = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    echoOff = 0;
    std::cerr << '\n';
  }
  if (!got) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return QString::fromStdString(line);
}

// One line as typed (or piped), shown as it is typed.
std::optional<QString> ReadLine(const QString& prompt) {
  std::cerr << prompt.toStdString() << std::flush;
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return QString::fromStdString(line);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  admin::Console console{out, err, ReadSecret, ::isatty(STDIN_FILENO) != 0, ReadLine};
  return admin::Run(QCoreApplication::arguments().mid(1), console);
}
