/*
 * Checks the text-number conversions of the rtl layer. Typed amounts are read with a given
 * format's decimal and thousands separators, and text whose grouping is doubtful is refused. Float
 * text ignores the C library's LC_NUMERIC. Case-free comparison puts accented Portuguese names in
 * order. Each typed case is read twice, once with the pt_BR settings and once with the invariant
 * ones, and each accepted value is written back with the invariant settings so that both readings
 * compare against one "." form.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/TextCollation.h"

namespace {

// The invariant settings stand in for "." decimals, so every expected text below uses that form.
TFormatSettings EnUS() {
  return TFormatSettings::Invariant();  // "." decimals, "," thousands
}

// A separator is accepted only where it fits the locale's pattern. For example, "-1.234" is one
// thousands group under pt_BR (-1234) but a decimal fraction under "." (-1.234). "1.23,4" and
// "12.3456,7" are refused under both because their group is not three digits long. Surrounding
// spaces are dropped.
TEST(TypedNumbers, TheLocalesFormIsTakenAndAnythingDoubtfulRefused) {
  const struct {
    const char* typed;
    const char* br;  // the currency read under pt_BR; nullptr: refused
    const char* us;  // the same under "." decimals; nullptr: refused
  } cases[] = {
      {"1.234,56", "1234.56", nullptr},  {"1,234.56", nullptr, "1234.56"},
      {"12,50", "12.5", nullptr},        {"12.50", nullptr, "12.5"},
      {"1.234.567", "1234567", nullptr}, {"-1.234", "-1234", "-1.234"},
      {"1.23,4", nullptr, nullptr},      {".123", nullptr, "0.123"},
      {"12.3456,7", nullptr, nullptr},   {"1,2,3", nullptr, nullptr},
      {"1e308", nullptr, nullptr},       {"abc", nullptr, nullptr},
      {"1.234,5.6", nullptr, nullptr},   {"  7  ", "7", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString typed = QString::fromLatin1(c.typed);
    Currency value;
    const bool br = rtl::TryTypedToCurr(typed, value, TFormatSettings::PtBR());
    EXPECT_EQ(br, c.br != nullptr);
    // The c.br check keeps an unexpected acceptance from building a QString from nullptr; the
    // EXPECT above already reports that failure.
    if (br && c.br) {
      EXPECT_EQ(rtl::CurrToStr(value, EnUS()), QString::fromLatin1(c.br));
    }
    const bool us = rtl::TryTypedToCurr(typed, value, EnUS());
    EXPECT_EQ(us, c.us != nullptr);
    if (us && c.us) {
      EXPECT_EQ(rtl::CurrToStr(value, EnUS()), QString::fromLatin1(c.us));
    }
  }
  // The float and integer readers use the same separators.
  double d = 0;
  EXPECT_TRUE(rtl::TryTypedToFloat(QStringLiteral("10,50"), d, TFormatSettings::PtBR()));
  EXPECT_EQ(d, 10.5);
  int32_t i = 0;
  EXPECT_TRUE(rtl::TryTypedToInt(QStringLiteral("1.000"), i, TFormatSettings::PtBR()));
  EXPECT_EQ(i, 1000);
}

// The C library's numeric locale (set by Qt from the environment) must never reach the
// program's numbers: a comma locale once turned 5E15 into "5.,E15".
TEST(TypedNumbers, TheCLibrarysLocaleDoesNotReachTheText) {
  // Copied into a std::string because the pointer setlocale returns may be overwritten by the next
  // setlocale call.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  for (const char* name : {"pt_BR.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"}) {
    // A locale that is not installed is skipped, so on a machine with none of them the loop checks
    // nothing.
    if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
    SCOPED_TRACE(name);
    EXPECT_EQ(rtl::FloatToStr(5e15, EnUS()), QStringLiteral("5E15"));
    EXPECT_EQ(rtl::FloatToStr(123456.75, EnUS()), QStringLiteral("123456.75"));
    EXPECT_EQ(rtl::FloatToStr(0.1, EnUS()), QStringLiteral("0.1"));
    EXPECT_EQ(rtl::FloatToStr(12.5, TFormatSettings::PtBR()), QStringLiteral("12,5"));
    EXPECT_EQ(rtl::FloatToStr(1.5e-6, EnUS()), QStringLiteral("1.5E-6"));
  }
  // Restores the saved locale so that later tests run under the one they started with.
  std::setlocale(LC_NUMERIC, before.c_str());
}

// Case is ignored but accents are not: "Jose" and "José" differ. Base letters decide first, so
// "Ana" sorts after "Álvaro" because 'n' is above 'l', while "Álvaro" still sorts before "Bruno"
// and "maria".
TEST(TextCollation, PortugueseOrderWithoutCaseOverAllOfUnicode) {
  EXPECT_EQ(rtl::CompareTextNoCase(QStringLiteral("José"), QStringLiteral("JOSÉ")), 0);
  EXPECT_EQ(rtl::CompareTextNoCase(QStringLiteral("antônia silva"), QStringLiteral("ANTÔNIA SILVA")), 0);
  EXPECT_NE(rtl::CompareTextNoCase(QStringLiteral("Jose"), QStringLiteral("José")), 0);
  EXPECT_LT(rtl::CompareTextNoCase(QStringLiteral("Álvaro Dias"), QStringLiteral("Bruno")), 0);
  EXPECT_GT(rtl::CompareTextNoCase(QStringLiteral("Ana"), QStringLiteral("Álvaro")), 0);
  EXPECT_LT(rtl::CompareTextNoCase(QStringLiteral("Álvaro"), QStringLiteral("maria")), 0);
  EXPECT_GT(rtl::CompareTextNoCase(QStringLiteral("Érico"), QStringLiteral("Daniel")), 0);
}

}  // namespace
