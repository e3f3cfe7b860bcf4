/*
 * Checks how fields of one order row read, display and convert on both engines. Display texts are
 * checked under the default and pt-BR format settings, along with per-kind defaults such as
 * alignment and provider flags. Typed writes are posted and then read back through the server's
 * SQL. FieldFileTest runs only on the file engine. It stores date text in ISO forms that the
 * program did not write itself and checks that dt_entrada reads as the expected moment.
 */
#include <QDateTime>

#include "platform/rtl/DateText.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/db/DbFixture.h"

class FieldTest : public dbtest::DbTestOnBoth {
 protected:
  // Orders are seeded before the query opens, so the single row with ID 2 is present and current
  // for every field read in the tests.
  void SetUp() override {
    DbTest::SetUp();
    SeedOrders();
    ds_ = OpenQuery(QStringLiteral("SELECT * FROM ORDENSSERVICO WHERE ID = 2"));
  }
  // Looks a field up by its Latin-1 name on the open data set.
  TField* F(const char* name) { return ds_->FieldByName(QString::fromLatin1(name)); }
  TADODataSet* ds_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Engines, FieldTest, ::testing::ValuesIn(testsupport::BothProviders()),
                         testsupport::ProviderParamName());

TEST_P(FieldTest, DisplayFormatsFollowThePatternsAndTheLocale) {
  // Each case gives the text expected with the default settings and with pt-BR. For example,
  // vlr_total 1234.5678 with "#,##0.00" rounds to 1,234.57, and pt-BR swaps the separators to
  // 1.234,57. With an empty format the full value shows, and only its decimal separator is
  // localised.
  const struct {
    const char* field;
    const char* format;
    const char* invariant;
    const char* brazil;
  } cases[] = {
      {"id", "00000", "00002", "00002"},
      {"vlr_total", "#,##0.00", "1,234.57", "1.234,57"},
      {"vlr_total", ",0.00", "1,234.57", "1.234,57"},
      {"vlr_total", "", "1234.5678", "1234,5678"},
      {"dt_entrada", "dd/mm/yyyy", "01/04/2024", "01/04/2024"},
      {"cliente_id", "", "2", "2"},
  };
  for (const auto& c : cases) {
    TField* f = F(c.field);
    f->SetDisplayFormat(QString::fromLatin1(c.format));
    EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.invariant)) << c.field << " " << c.format;
    // Declared inside the loop body, so it ends with each iteration and the next case's first
    // check runs under the default settings again.
    rtl::ScopedFormatSettings brazil(TFormatSettings::PtBR());
    EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.brazil)) << c.field << " " << c.format;
    // The row/column lookup used by grids must give the same text as the field itself.
    EXPECT_EQ(ds_->DisplayTextAt(0, f->Index()), f->DisplayText());
  }
  // A false boolean with no display values shows "False". After "Sim;Não" it shows the second
  // part.
  EXPECT_EQ(F("status")->DisplayText(), QStringLiteral("False"));
  F("status")->SetDisplayValues(QStringLiteral("Sim;Não"));
  EXPECT_EQ(F("status")->DisplayText(), QStringLiteral("Não"));
  // A null date shows as empty text, not as a zero date.
  EXPECT_EQ(F("dt_saida")->DisplayText(), QString());
  // The edit text stays plain so that it reads back.
  F("vlr_total")->SetDisplayFormat(QStringLiteral("#,##0.00"));
  // Text ignores the display format, so SetText below can take back what Text gave.
  EXPECT_EQ(F("vlr_total")->Text(), QStringLiteral("1234.5678"));
  ds_->Edit();
  F("vlr_total")->SetText(F("vlr_total")->Text());
  // Lower-case "sim" is accepted as true against the display values set above.
  F("status")->SetText(QStringLiteral("sim"));
  EXPECT_TRUE(F("status")->AsBoolean());
  // Raw currency counts ten-thousandths, so 12345678 is the full 1234.5678 with no rounding to the
  // two display decimals.
  EXPECT_EQ(F("vlr_total")->AsCurrency(), Currency::FromRaw(12345678));
}

TEST_P(FieldTest, SettingsDefaultByKind) {
  EXPECT_EQ(F("vlr_total")->Alignment(), taRightJustify);
  EXPECT_EQ(F("id")->Alignment(), taRightJustify);
  EXPECT_EQ(F("dt_entrada")->Alignment(), taLeftJustify);
  F("dt_entrada")->SetAlignment(taRightJustify);
  EXPECT_EQ(F("dt_entrada")->Alignment(), taRightJustify);
  EXPECT_EQ(F("cliente_id")->DisplayLabel(), QStringLiteral("cliente_id"));
  EXPECT_TRUE(F("cliente_id")->Visible());
  EXPECT_EQ(F("id")->ProviderFlags(), TProviderFlags(pfInUpdate | pfInWhere | pfInKey));
  EXPECT_EQ(F("cliente_id")->ProviderFlags(), TProviderFlags(pfInUpdate | pfInWhere));
  EXPECT_EQ(F("vlr_total")->Precision(), 19);
  EXPECT_TRUE(F("id")->IsNumeric());
  EXPECT_FALSE(F("dt_entrada")->IsNumeric());
}

TEST_P(FieldTest, ValuesConvertBetweenKinds) {
  // 1234.5678 rounds to 1235 rather than truncating to 1234.
  EXPECT_EQ(F("vlr_total")->AsInteger(), 1235);
  EXPECT_EQ(F("vlr_total")->AsString(), QStringLiteral("1234.5678"));
  EXPECT_EQ(F("cliente_id")->AsFloat(), 2.0);
  EXPECT_EQ(F("cliente_id")->AsVariant().typeId(), QMetaType::Int);
  EXPECT_EQ(F("status")->AsVariant().typeId(), QMetaType::Bool);
  EXPECT_EQ(F("vlr_total")->AsVariant().toDouble(), 1234.5678);
  EXPECT_EQ(F("dt_entrada")->AsVariant().toDateTime(), QDateTime(QDate(2024, 4, 1), QTime(8, 0)));
  // A null date gives an invalid variant, while AsInteger and AsString fall back to 0 and empty
  // text.
  EXPECT_FALSE(F("dt_saida")->AsVariant().isValid());
  EXPECT_EQ(F("dt_saida")->AsInteger(), 0);
  EXPECT_EQ(F("dt_saida")->AsString(), QString());

  ds_->Edit();
  F("cliente_id")->SetAsVariant(QVariant());
  EXPECT_TRUE(F("cliente_id")->IsNull());
  // The string " 7" parses as 7 despite its leading space.
  F("cliente_id")->SetAsVariant(QStringLiteral(" 7"));
  EXPECT_EQ(F("cliente_id")->AsInteger(), 7);
  F("dt_saida")->SetAsVariant(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
  EXPECT_EQ(F("dt_saida")->AsDateTime(), rtl::EncodeDate(2025, 1, 2) + rtl::EncodeTime(3, 4, 5, 0));
  // The double sum is 0.30000000000000004, and it is stored as raw currency 3000, which is exactly
  // 0.3.
  F("vlr_total")->SetAsFloat(0.1 + 0.2);
  EXPECT_EQ(F("vlr_total")->AsCurrency(), Currency::FromRaw(3000));
  // Both failed conversions leave the edit open, so the Post below writes only the earlier
  // assignments.
  EXPECT_THROW(F("status")->SetAsString(QStringLiteral("talvez")), EConvertError);
  EXPECT_THROW(F("dt_saida")->SetAsString(QStringLiteral("ontem")), EConvertError);
  ds_->Post();
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT vlr_total || '|' || cliente_id || '|' || dt_saida FROM OrdensServico WHERE id = 2")),
            OnServer() ? QStringLiteral("0.3000|7|2025-01-02 03:04:05")  // numeric(19,4) shows its scale
                       : QStringLiteral("0.3|7|2025-01-02 03:04:05"));
}

// Text another tool wrote into the file's date columns; the server keeps dates typed.
class FieldFileTest : public FieldTest {
 protected:
  // Pins this suite to the file engine, since only there can a date column hold free text.
  testsupport::Provider Engine() const override { return testsupport::Provider::Sqlite; }
};

TEST_F(FieldFileTest, DatesOtherToolsWroteInIsoFormsRead) {
  const struct {
    const char* stored;
    const char* shown;  // dd/mm/yyyy hh:nn:ss.zzz
  } cases[] = {
      {"2026-12-13", "13/12/2026 00:00:00.000"},
      {"2026-12-13T10:00:00", "13/12/2026 10:00:00.000"},
      {"2026-12-13 10:05", "13/12/2026 10:05:00.000"},
      {"2026-12-13T10:00:00.25", "13/12/2026 10:00:00.250"},
      {"2026-12-13 10:00:00.123456", "13/12/2026 10:00:00.123"},
      {"2026-12-13T10:00:00Z", nullptr},
      {"2026-12-13T10:00:00-03:00", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // The table is cleared for each case, so the query sees exactly the one row just inserted.
    Exec(QStringLiteral("DELETE FROM OrdensServico"));
    Exec(QStringLiteral("INSERT INTO OrdensServico (id, dt_entrada) VALUES (1, '%1')")
             .arg(QLatin1String(c.stored)));
    TADODataSet* ds = OpenQuery(QStringLiteral("SELECT id, dt_entrada FROM OrdensServico"));
    TField* field = ds->FieldByName(QStringLiteral("dt_entrada"));
    ASSERT_FALSE(field->IsNull());
    // A time with its zone reads as the same moment in local time.
    const QString shown = c.shown != nullptr
                              ? QString::fromLatin1(c.shown)
                              : QDateTime::fromString(QString::fromLatin1(c.stored), Qt::ISODate)
                                    .toLocalTime()
                                    .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz"));
    // The rtl pattern uses mm for month and nn for minutes. Six fractional digits come back as
    // milliseconds, so .123456 shows .123.
    EXPECT_EQ(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss.zzz"), field->AsDateTime(),
                                  TFormatSettings::PtBR()),
              shown);
    ds->Close();
  }
}
