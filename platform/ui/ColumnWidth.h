#pragma once

#include <QString>

class QFont;

namespace ui {

// Widths of grid columns as the old toolkit measured them: a field's display width
// counts digits "0" of the grid's font, and the title must fit its caption.
struct ColumnWidthRule {
  // What a cell's text leaves free on both sides together.
  int cellMargins = 0;
  // What a title leaves free beside its caption (margins, sort arrow, buttons).
  int titleExtra = 0;
};

// Pixels of displayWidth digits "0" in font, plus the cell margins.
int CellWidthOf(const QFont& font, int displayWidth, const ColumnWidthRule& rule);
// Pixels of caption in font, plus what the title needs beside it.
int TitleWidthOf(const QFont& font, const QString& caption, const ColumnWidthRule& rule);
// The wider of the two.
int ColumnWidthOf(const QFont& cellFont, int displayWidth, const QFont& titleFont, const QString& caption,
                  const ColumnWidthRule& rule);

}  // namespace ui
