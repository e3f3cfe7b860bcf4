#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <deque>
#include <optional>

#include "tools/AdminCommands.h"

// Runs quorvel-admin in the process, with scripted answers to its password questions.
struct Result {
  int code;
  QString out;
  QString err;
};

// terminal: a new password is then asked twice.
inline Result RunAdmin(const QStringList& arguments, std::deque<QString> answers = {},
                       bool terminal = false) {
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  admin::Console console{outStream, errStream,
                         [&answers](const QString&) -> std::optional<QString> {
                           if (answers.empty()) return std::nullopt;
                           QString next = answers.front();
                           answers.pop_front();
                           return next;
                         },
                         terminal};
  const int code = admin::Run(arguments, console);
  return {code, out, err};
}
