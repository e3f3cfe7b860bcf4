// One program instance at the order desk, driven line by line on its standard input, for
// tests that run two of them on one database.
//
//   reliability_order_desk <data source>
//
// Commands and answers (one line each):
//   novo <total>          a new order of client 1 with one item   -> "N <id>"
//   ler                   the orders list read again              -> "L <id>:<total> ..."
//   editar <id> <total>   the order's total typed, not yet saved  -> "E"
//   gravar                the edit saved                          -> "OK" or "F <message>"
// Any failure answers "F <message>"; end of input ends the program.
#include <QCoreApplication>
#include <QLocale>
#include <cstdio>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "tests/reliability/WriterSupport.h"

namespace {

using writer::Report;

class Desk {
 public:
  explicit Desk(const QString& dataSource) {
    connection_.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                    dataSource + QStringLiteral(";Jet OLEDB:Database Password="));
    connection_.Open();
    orders_ = writer::Open(connection_, "SELECT id, cliente_id, vlr_total FROM OrdensServico ORDER BY id");
    items_ = writer::Open(connection_, "SELECT * FROM itens_os WHERE id < 0");
  }

  QByteArray Run(const QList<QByteArray>& words) {
    const QByteArray& command = words.value(0);
    if (command == "novo" && words.size() == 2) {
      orders_->Append();
      orders_->FieldByName(QStringLiteral("cliente_id"))->SetAsInteger(1);
      orders_->FieldByName(QStringLiteral("vlr_total"))->SetAsString(QString::fromLatin1(words[1]));
      orders_->Post();
      const int id = orders_->FieldByName(QStringLiteral("id"))->AsInteger();
      items_->Append();
      items_->FieldByName(QStringLiteral("os_id"))->SetAsInteger(id);
      items_->FieldByName(QStringLiteral("produto_descricao"))->SetAsString(QStringLiteral("Item da ordem"));
      items_->Post();
      return "N " + QByteArray::number(id);
    }
    if (command == "ler") {
      orders_->Close();
      orders_->Open();
      QByteArray line = "L";
      for (orders_->First(); !orders_->Eof(); orders_->Next())
        line += ' ' + orders_->FieldByName(QStringLiteral("id"))->AsString().toLatin1() + ':' +
                QLocale::c()
                    .toString(orders_->FieldByName(QStringLiteral("vlr_total"))->AsFloat(), 'f', 2)
                    .toLatin1();
      return line;
    }
    if (command == "editar" && words.size() == 3) {
      if (!orders_->Locate(QStringLiteral("id"), words[1].toInt())) return "F ordem não encontrada";
      orders_->Edit();
      orders_->FieldByName(QStringLiteral("vlr_total"))->SetAsString(QString::fromLatin1(words[2]));
      return "E";
    }
    if (command == "gravar") {
      orders_->Post();
      return "OK";
    }
    return "F comando desconhecido";
  }

 private:
  TADOConnection connection_;
  TADODataSet* orders_ = nullptr;
  TADODataSet* items_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s BANCO\n", argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  try {
    Desk desk(QString::fromLocal8Bit(argv[1]));
    Report("PRONTO");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
      const QList<QByteArray> words = QByteArray(buffer).trimmed().split(' ');
      try {
        Report(desk.Run(words));
      } catch (const Exception& e) {
        Report("F " + e.Message().toUtf8());
      }
    }
  } catch (const Exception& e) {
    Report("F " + e.Message().toUtf8());
    return 1;
  }
  return 0;
}
