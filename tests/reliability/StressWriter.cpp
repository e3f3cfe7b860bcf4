// One of several programs saving into one database at the same time, with the ordinary
// busy timeout: it reports each save once it has returned, and stops at the first failure.
//
//   reliability_stress_writer <data source> <tag> <saves> [<busy timeout ms>]
//
// The data source is a file or a server's postgresql:// URI (its password from PGPASSFILE).
//
// Lines: "C <id> <n>" a new client named <tag>-<n>; "I <id> <n>" a new item of order 1
// described <tag>-<n>; "U <id> <n>" the writer's own client's telephone set to <n>;
// at the end "M <ms>", the longest save; "F <n> <message>" on a failure (n 0: opening).
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/rtl/Exceptions.h"
#include "tests/reliability/WriterSupport.h"

namespace {

using writer::Open;
using writer::Report;

QByteArray Id(TDataSet* ds) {
  return ds->FieldByName(QStringLiteral("id"))->AsString().toLatin1();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "uso: %s BANCO ETIQUETA GRAVACOES [ESPERA_MS]\n", argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  const QString tag = QString::fromLocal8Bit(argv[2]);
  const int saves = QByteArray(argv[3]).toInt();
  int n = 0;
  try {
    TADOConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                   QString::fromLocal8Bit(argv[1]) +
                                   QStringLiteral(";Jet OLEDB:Database Password="));
    if (argc == 5) connection.SetBusyTimeout(QByteArray(argv[4]).toInt());
    connection.Open();
    TADODataSet* clients = Open(connection, "SELECT id, nome, telefone FROM Clientes WHERE id < 0");
    TADODataSet* items = Open(connection, "SELECT * FROM itens_os WHERE id < 0");
    TADODataSet* own = nullptr;
    qint64 longest = 0;
    for (n = 1; n <= saves; ++n) {
      const QString text = QStringLiteral("%1-%2").arg(tag).arg(n);
      QElapsedTimer took;
      took.start();
      if (n % 3 == 1 || own == nullptr) {
        clients->Append();
        clients->FieldByName(QStringLiteral("nome"))->SetAsString(text);
        clients->FieldByName(QStringLiteral("telefone"))->SetAsString(QString::number(n));
        clients->Post();
        longest = std::max(longest, took.elapsed());
        Report("C " + Id(clients) + ' ' + QByteArray::number(n));
        if (own == nullptr)
          own = Open(connection, QStringLiteral("SELECT id, telefone FROM Clientes WHERE id = %1")
                                     .arg(QString::fromLatin1(Id(clients)))
                                     .toLatin1()
                                     .constData());
      } else if (n % 3 == 2) {
        items->Append();
        items->FieldByName(QStringLiteral("os_id"))->SetAsInteger(1);
        items->FieldByName(QStringLiteral("produto_descricao"))->SetAsString(text);
        items->Post();
        longest = std::max(longest, took.elapsed());
        Report("I " + Id(items) + ' ' + QByteArray::number(n));
      } else {
        own->Edit();
        own->FieldByName(QStringLiteral("telefone"))->SetAsString(QString::number(n));
        own->Post();
        longest = std::max(longest, took.elapsed());
        Report("U " + Id(own) + ' ' + QByteArray::number(n));
      }
    }
    Report("M " + QByteArray::number(longest));
  } catch (const Exception& e) {
    Report("F " + QByteArray::number(n) + ' ' + e.Message().toUtf8());
    return 1;
  }
  return 0;
}
