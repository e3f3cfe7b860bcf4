#pragma once

// What the writer processes of the reliability tests share.
#include <unistd.h>

#include <QByteArray>
#include <QString>

#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"

namespace writer {

// One write per line: a pipe takes it whole or not at all.
inline void Report(const QByteArray& line) {
  const QByteArray text = line + '\n';
  if (write(STDOUT_FILENO, text.constData(), static_cast<size_t>(text.size())) != text.size()) _exit(3);
}

// A data set of the connection on sql, open.
inline TADODataSet* Open(TADOConnection& connection, const char* sql) {
  auto* ds = new TADODataSet(&connection);
  ds->SetConnection(&connection);
  ds->SetCommandText(QString::fromLatin1(sql));
  ds->Open();
  return ds;
}

}  // namespace writer
