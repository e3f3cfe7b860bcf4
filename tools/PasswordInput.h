#pragma once

#include <QString>

#include "tools/AdminCommands.h"
#include "tools/CommandLine.h"

// How quorvel-admin asks for passwords: each question reads one line; a new password is
// asked twice on a terminal (a typing slip there would lock the database or the user out)
// and once from a pipe. Passwords on the command line are still taken, with a warning.
namespace admin {

// A password the user already has (the database's current one, say).
QString AskPassword(Console& console, const QString& prompt);

// A new password: twice on a terminal, the answers must match.
QString AskNewPassword(Console& console, const QString& what);

void WarnPasswordOnCommandLine(Console& console, const QString& option);

// The value of a password option (--password, --old) when given, with the warning that
// other users of the machine can read it; otherwise the answer to ask().
template <class Ask>
QString OptionOrAsk(Console& console, const Parsed& parsed, const QString& option, Ask ask) {
  if (!parsed.Has(option)) return ask();
  WarnPasswordOnCommandLine(console, option);
  return parsed.Value(option);
}

}  // namespace admin
