#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/db/Engine.h"

// A fresh database with the shop's tables on the binary's own server, for each test.
class PostgresTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Another session on the same database.
  std::unique_ptr<db::Engine> Open(const QString& password = QString());
  QString DatabaseName() const { return name_; }

  // Runs a statement of the system's dialect with bound values; gives every row.
  static std::vector<std::vector<db::Value>> Query(
      db::Engine& engine, const QString& jetSql,
      const std::vector<std::pair<db::Value, TFieldType>>& binds = {});
  // The first column of each row, as text.
  static QStringList Texts(db::Engine& engine, const QString& jetSql,
                           const std::vector<std::pair<db::Value, TFieldType>>& binds = {});
  static int Count(db::Engine& engine, const QString& table);

  QString uri_;
  QString name_;
  std::unique_ptr<db::Engine> engine_;
};

std::string Std(const QString& text);
