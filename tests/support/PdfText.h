#pragma once

// Reading back the PDFs the tests write, with poppler's tools (package poppler-utils).
#include <gtest/gtest.h>

#include <QChar>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// A tool's standard output; it must finish within a minute and succeed.
inline QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF as a reader extracts it, page by page.
inline QStringList PdfPages(const QString& path) {
  QStringList pages =
      RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
          .split(QChar(0x0c), Qt::SkipEmptyParts);
  while (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

}  // namespace testsupport
