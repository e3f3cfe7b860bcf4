#include "platform/rtl/TextCollation.h"

#include <QCollator>
#include <QLocale>

namespace rtl {

const QCollator& PortugueseCollator() {
  static thread_local const QCollator collator = [] {
    QCollator c{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(false);
    return c;
  }();
  return collator;
}

int CompareTextNoCase(const QString& a, const QString& b) {
  const QString fa = a.toCaseFolded();
  const QString fb = b.toCaseFolded();
  if (fa == fb) return 0;
  const int order = PortugueseCollator().compare(fa, fb);
  if (order != 0) return order;
  // Texts the collator calls equal but that differ still need one fixed order.
  return fa < fb ? -1 : 1;
}

}  // namespace rtl
