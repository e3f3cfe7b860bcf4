/*
 * Measures and draws a TDocument in document dots. The constructor wraps every header, body and
 * title row once into Laid records that hold lines per cell and a height. The height queries,
 * Paginate and Paint all read those records, so the width and fonts are fixed at construction.
 */
#include "platform/report/DocumentLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace report {

namespace {

constexpr double kPadMm = 0.8;
constexpr double kRowPadMm = 0.6;
constexpr double kSignatureRoomMm = 12;

// At 600/25.4 dots per millimetre, kPadMm of 0.8 gives about 18.9 dots and kSignatureRoomMm of 12
// gives about 283.5 dots.
double Mm(double mm) {
  return mm * kDotsPerMm;
}

}  // namespace

QStringList WrapText(const QString& text, const QFont& font, double width) {
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    // An empty paragraph keeps a blank line, so "a\n\nb" gives three lines.
    if (paragraph.isEmpty()) {
      lines << QString();
      continue;
    }
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width is held at one dot or more, so a cell narrower than its padding still gets
      // lines.
      line.setLineWidth(std::max(1.0, width));
      lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
  }
  return lines;
}

TDocumentLayout::TDocumentLayout(const TDocument& document, double widthDots)
    : document_(document), width_(widthDots), pad_(Mm(kPadMm)) {
  // Each Laid points to a row inside document_, so the document must outlive the layout.
  for (const TDocRow& row : document.header) header_.push_back(LayRow(row));
  for (const TDocRow& row : document.body) body_.push_back(LayRow(row));
  for (const TDocRow& row : document.titles) titles_.push_back(LayRow(row));
}

QFont TDocumentLayout::FontFor(TDocStyle style) const {
  QFont font = document_.font;
  double points = document_.pointSize;
  if (style == TDocStyle::Small) points -= 1.5;
  if (style == TDocStyle::Title) points += 3;
  // Points become pixels at kDocDpi. For example, 8 points is 8 × 600 / 72 ≈ 66.7, which rounds to
  // 67; Small at 6.5 points gives 54, and Title at 11 points gives 92.
  font.setPixelSize(static_cast<int>(std::lround(points * kDocDpi / 72)));
  font.setBold(style == TDocStyle::Bold || style == TDocStyle::Title);
  // Shapes as drawn at any resolution: the measurements hold on every device.
  font.setHintingPreference(QFont::PreferNoHinting);
  // No ligatures, so that "fi" is read back from the PDF as two letters.
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

double TDocumentLayout::LineHeight(TDocStyle style) const {
  return QFontMetricsF(FontFor(style)).height();
}

std::vector<double> TDocumentLayout::CellWidths(const TDocRow& row) const {
  const double total = std::accumulate(row.cells.begin(), row.cells.end(), 0.0,
                                       [](double sum, const TDocCell& cell) { return sum + cell.weight; });
  std::vector<double> widths;
  // Each cell gets its share of the summed weights: weights 1, 2 and 1 across 1200 dots give 300,
  // 600 and 300. When the weights sum to zero, every cell is zero wide.
  for (const TDocCell& cell : row.cells) widths.push_back(total > 0 ? width_ * cell.weight / total : 0);
  return widths;
}

TDocumentLayout::Laid TDocumentLayout::LayRow(const TDocRow& row) const {
  Laid laid;
  laid.row = &row;
  const QFont font = FontFor(row.style);
  const std::vector<double> widths = CellWidths(row);
  int most = 0;
  for (size_t c = 0; c < row.cells.size(); ++c) {
    // Empty cells get no lines. Other text wraps to the cell width minus the padding on both
    // sides.
    laid.lines.push_back(row.cells[c].text.isEmpty()
                             ? QStringList()
                             : WrapText(row.cells[c].text, font, widths[c] - 2 * pad_));
    most = std::max(most, static_cast<int>(laid.lines.back().size()));
  }
  // The tallest cell sets the height, never less than one line, plus the space before and the
  // padding above and below. A row of empty cells still takes one line.
  laid.height = Mm(row.spaceBeforeMm) + std::max(1, most) * LineHeight(row.style) + 2 * Mm(kRowPadMm);
  if (row.signature) laid.height += Mm(kSignatureRoomMm);
  return laid;
}

double TDocumentLayout::HeaderHeight() const {
  double height = 0;
  for (const Laid& laid : header_) height += laid.height;
  return height;
}

double TDocumentLayout::FrameBodyHeight(const TDocFrame& frame) const {
  double height = frame.titles >= 0 ? titles_[frame.titles].height : 0;
  for (int i = frame.first; i < frame.end; ++i) height += body_[i].height;
  return height;
}

double TDocumentLayout::FooterHeight() const {
  return LineHeight(TDocStyle::Small) + Mm(kRowPadMm);
}

double TDocumentLayout::TotalHeight() const {
  return HeaderHeight() + FrameBodyHeight({0, static_cast<int>(body_.size()), -1}) + FooterHeight();
}

std::vector<TDocFrame> TDocumentLayout::Paginate(double heightDots) const {
  // This is the room left for body rows after each page's header and footer.
  const double room = heightDots - HeaderHeight() - FooterHeight();
  const int rows = static_cast<int>(body_.size());
  std::vector<TDocFrame> frames;
  int first = 0;
  // A do loop, so an empty body still yields one frame {0, 0, -1} and its header is drawn.
  do {
    TDocFrame frame{first, first, -1};
    // A continued table shows its titles again.
    const int titles = first < rows ? body_[first].row->titles : -1;
    // The first frame never repeats titles, and a titles index outside titles_ is ignored.
    if (!frames.empty() && titles >= 0 && titles < static_cast<int>(titles_.size())) frame.titles = titles;
    double used = frame.titles >= 0 ? titles_[frame.titles].height : 0;
    // The frame's first row always goes in, even when it is taller than room; this is how an
    // oversized row gets a frame of its own.
    while (frame.end < rows && (frame.end == first || used + body_[frame.end].height <= room))
      used += body_[frame.end++].height;
    // Headings and titles go over to the next frame with the row they introduce.
    if (frame.end < rows)
      while (frame.end - 1 > first && body_[frame.end - 1].row->keepWithNext) --frame.end;
    frames.push_back(frame);
    first = frame.end;
  } while (first < rows);
  return frames;
}

double TDocumentLayout::PaintRow(QPainter& painter, double left, double top, const Laid& laid) const {
  const TDocRow& row = *laid.row;
  const QFont font = FontFor(row.style);
  const QFontMetricsF metrics(font);
  const double lineHeight = metrics.height();
  const std::vector<double> widths = CellWidths(row);
  const double y0 = top + Mm(row.spaceBeforeMm);
  // The band starts below spaceBeforeMm, so shading leaves the space before a row blank.
  const QRectF band(left, y0, width_, top + laid.height - y0);
  if (row.shaded) painter.fillRect(band, QColor(0xE4, 0xE8, 0xEE));
  painter.setFont(font);
  painter.setPen(QPen(Qt::black, 0));
  double x = left;
  for (size_t c = 0; c < row.cells.size(); ++c) {
    double y = y0 + Mm(kRowPadMm);
    if (row.signature) {
      y += Mm(kSignatureRoomMm);
      // The signing line sits 12 mm below the top padding, inset by 8% of the cell's width at each
      // side; the cell's text follows under it.
      const double inset = widths[c] * 0.08;
      painter.drawLine(QPointF(x + inset, y), QPointF(x + widths[c] - inset, y));
    }
    const Qt::Alignment align = row.cells[c].align;
    for (const QString& line : laid.lines[c]) {
      const double advance = metrics.horizontalAdvance(line);
      double at = x + pad_;
      if (align & Qt::AlignRight) at = x + widths[c] - pad_ - advance;
      // Centre is tested last and overrides right. It centres in the whole cell and ignores the
      // padding.
      if (align & Qt::AlignHCenter) at = x + (widths[c] - advance) / 2;
      painter.drawText(QPointF(at, y + metrics.ascent()), line);
      y += lineHeight;
    }
    x += widths[c];
  }
  if (row.ruleBelow) {
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), Mm(0.15)));
    painter.drawLine(QPointF(left, top + laid.height), QPointF(left + width_, top + laid.height));
  }
  // Returning the row's bottom lets callers stack rows one after another.
  return top + laid.height;
}

void TDocumentLayout::Paint(QPainter& painter, QPointF topLeft, const TDocFrame& frame) const {
  double y = topLeft.y();
  for (const Laid& laid : header_) y = PaintRow(painter, topLeft.x(), y, laid);
  if (frame.titles >= 0) y = PaintRow(painter, topLeft.x(), y, titles_[frame.titles]);
  for (int i = frame.first; i < frame.end; ++i) y = PaintRow(painter, topLeft.x(), y, body_[i]);
}

void TDocumentLayout::PaintFooter(QPainter& painter, QPointF topLeft, const QString& left,
                                  const QString& right) const {
  // The footer is laid out again on every call, as a small row split into two equal halves.
  TDocRow row;
  row.style = TDocStyle::Small;
  row.cells = {{left, 1, Qt::AlignLeft}, {right, 1, Qt::AlignRight}};
  PaintRow(painter, topLeft.x(), topLeft.y(), LayRow(row));
}

}  // namespace report
