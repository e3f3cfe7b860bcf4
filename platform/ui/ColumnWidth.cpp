#include "platform/ui/ColumnWidth.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>

namespace ui {

int CellWidthOf(const QFont& font, int displayWidth, const ColumnWidthRule& rule) {
  const QFontMetrics metrics(font);
  return std::max(0, displayWidth) * metrics.horizontalAdvance(QLatin1Char('0')) + rule.cellMargins;
}

int TitleWidthOf(const QFont& font, const QString& caption, const ColumnWidthRule& rule) {
  // The bounding box, not only the advance: an italic or kerned last letter is not cut.
  const QFontMetrics metrics(font);
  const int text = std::max(metrics.horizontalAdvance(caption), metrics.boundingRect(caption).width());
  return text + rule.titleExtra;
}

int ColumnWidthOf(const QFont& cellFont, int displayWidth, const QFont& titleFont, const QString& caption,
                  const ColumnWidthRule& rule) {
  return std::max(CellWidthOf(cellFont, displayWidth, rule), TitleWidthOf(titleFont, caption, rule));
}

}  // namespace ui
