#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;

// A document of rows of text cells, laid out at a fixed resolution of its own so that its
// size is known before any printer is chosen (a receipt roll's length depends on it). The
// painter scales these dots to the device.
namespace report {

inline constexpr double kDocDpi = 600;
inline constexpr double kDotsPerMm = kDocDpi / 25.4;

enum class TDocStyle { Normal, Bold, Small, Title };

struct TDocCell {
  QString text;       // wraps at word boundaries, anywhere when a word is wider than the cell
  double weight = 1;  // share of the row's width
  Qt::Alignment align = Qt::AlignLeft;
};

struct TDocRow {
  std::vector<TDocCell> cells;
  TDocStyle style = TDocStyle::Normal;
  double spaceBeforeMm = 0;
  bool ruleBelow = false;
  bool shaded = false;
  // Each cell: room to sign, a line, and its text under the line.
  bool signature = false;
  // Never the last row of a frame when more rows follow.
  bool keepWithNext = false;
  // Index into TDocument::titles: the column titles drawn first when a frame opens with
  // this row, so that a table continued on the next page keeps its titles.
  int titles = -1;
};

struct TDocument {
  std::vector<TDocRow> header;  // on top of every frame
  std::vector<TDocRow> body;    // cut into frames between rows
  std::vector<TDocRow> titles;
  QFont font;  // family; the sizes come from pointSize and the styles
  double pointSize = 8;
};

// Body rows [first, end) with the titles repeated above them (-1 for none).
struct TDocFrame {
  int first = 0;
  int end = 0;
  int titles = -1;
};

class TDocumentLayout {
 public:
  // Wraps every cell for a frame widthDots wide.
  TDocumentLayout(const TDocument& document, double widthDots);

  double Width() const { return width_; }
  double HeaderHeight() const;
  // The body rows of frame, with its repeated titles.
  double FrameBodyHeight(const TDocFrame& frame) const;
  // One small line, for the page number below a frame.
  double FooterHeight() const;
  // The whole document in one frame: header, every body row and the footer line.
  double TotalHeight() const;
  // Frames no taller than heightDots, header and footer line included. A row taller than
  // a frame on its own still gets one frame: it is never dropped.
  std::vector<TDocFrame> Paginate(double heightDots) const;

  // Draws the header and the frame's rows from topLeft, in document dots.
  void Paint(QPainter& painter, QPointF topLeft, const TDocFrame& frame) const;
  // The small-print line at y: left and right texts.
  void PaintFooter(QPainter& painter, QPointF topLeft, const QString& left, const QString& right) const;

  QFont FontFor(TDocStyle style) const;

 private:
  struct Laid {
    const TDocRow* row = nullptr;
    std::vector<QStringList> lines;  // per cell
    double height = 0;
  };

  Laid LayRow(const TDocRow& row) const;
  double PaintRow(QPainter& painter, double left, double top, const Laid& laid) const;
  double LineHeight(TDocStyle style) const;
  std::vector<double> CellWidths(const TDocRow& row) const;

  const TDocument& document_;
  double width_;
  double pad_;
  std::vector<Laid> header_;
  std::vector<Laid> body_;
  std::vector<Laid> titles_;
};

// Lines of text as they wrap in width with font: at word boundaries, or anywhere in a
// word wider than the width. Line breaks in the text are kept.
QStringList WrapText(const QString& text, const QFont& font, double width);

}  // namespace report
