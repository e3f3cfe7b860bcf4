#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "tools/AdminCommands.h"

// Taking one command's words apart, shared by the command units of quorvel-admin.
namespace admin {

// The words that are not options, and the options.
struct Parsed {
  QStringList positional;
  QHash<QString, QString> values;  // --password P, --db F, ...
  QSet<QString> flags;             // --demo, --force, ...

  bool Has(const QString& option) const { return values.contains(option); }
  QString Value(const QString& option) const { return values.value(option); }
  bool Flag(const QString& flag) const { return flags.contains(flag); }
};

struct CommandShape {
  int positional;            // at least this many
  QString positionalName;    // for the error
  QStringList valueOptions;  // options followed by a value
  QStringList flagOptions;
  int optionalPositional = 0;  // and at most this many more
};

// Raises EUsageError for an unknown option, a missing value or a wrong number of words.
Parsed Parse(const QString& command, const QStringList& words, const CommandShape& shape);

}  // namespace admin
