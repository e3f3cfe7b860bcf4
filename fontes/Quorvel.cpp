// The program's entry point: the start-up sequence lives in Startup.cpp.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "fontes/Startup.h"
#include "fontes/dados/uDM.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"

namespace {

// QUORVEL_STARTUP_TRACE=1 prints each start-up step with the monotonic clock's time in ms,
// to be set against the moment the program was launched, for profiling.
void TraceStep(const QString& step) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "%s %.3f\n", step.toUtf8().constData(),
               static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  const char* trace = std::getenv("QUORVEL_STARTUP_TRACE");
  const bool tracing = trace != nullptr && *trace != '\0';
  if (tracing) TraceStep(QStringLiteral("main"));
  // Without a display Qt would abort with a message of its own; say it plainly instead.
  if (!startup::HasDisplay()) {
    std::fprintf(stderr, "%s\n", startup::NoDisplayMessage().toUtf8().constData());
    return EXIT_FAILURE;
  }
  // Before anything else: the password check runs while Qt starts and the splash paints.
  TDM::PrepareConnection();
  ui::PrepareFontConfiguration();
  startup::GuardDisplayOpening();
  TQtApplication qtApplication(argc, argv);
  startup::DisplayOpened();
  if (tracing) TraceStep(QStringLiteral("QApplication"));
  TApplication application;
  return tracing ? startup::Run(application, TraceStep) : startup::Run(application);
}
