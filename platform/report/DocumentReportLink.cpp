/*
 * Prints a document either as copies stacked on each sheet or as one long roll page. MakePlan
 * turns the printer page into a body rectangle in document dots, a frame height and a copy count,
 * and the document's layout is cut into frames of that height. On a roll, PreparePage first sets
 * the page length from the laid-out content, and MakePlan then reads that length back. PageCount
 * and Render build the same plan and layout, so their page counts agree.
 */
#include "platform/report/DocumentReportLink.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/ui/Localizer.h"

namespace {

const QString kPageOfKey = QStringLiteral("ReportPageOf");
// Between two copies on one sheet, with the cutting line in its middle.
constexpr double kCopyGapMm = 8;

// Converts thousandths of a millimetre, the unit of the page's size and margins, to document dots;
// 12500 is 12.5 mm.
double Dots(int thousandths) {
  return thousandths / 1000.0 * report::kDotsPerMm;
}

}  // namespace

struct TDocumentReportLink::Plan {
  QRectF body;  // in document dots
  double frameHeight = 0;
  int copies = 1;
};

TDocumentReportLink::TDocumentReportLink(TComponent* owner) : TBasicReportLink(owner) {}

TDocumentReportLink::Plan TDocumentReportLink::MakePlan() const {
  const TPrinterPage& page = PrinterPage();
  const QSizeF paper = page.PaperMm() * report::kDotsPerMm;
  Plan plan;
  plan.body =
      QRectF(QPointF(Dots(page.Margins.Left), Dots(page.Margins.Top)),
             QPointF(paper.width() - Dots(page.Margins.Right), paper.height() - Dots(page.Margins.Bottom)));
  // A roll prints one copy whatever the labels. On sheets, an empty label list still gives one
  // frame, and copies_.value leaves its footer label empty.
  plan.copies = roll_ ? 1 : std::max<int>(1, static_cast<int>(copies_.size()));
  const double gaps = (plan.copies - 1) * kCopyGapMm * report::kDotsPerMm;
  // With a 277 mm body and two copies, each frame is (277 - 8) / 2 = 134.5 mm, in dots.
  plan.frameHeight = (plan.body.height() - gaps) / plan.copies;
  return plan;
}

void TDocumentReportLink::PreparePage() {
  if (!roll_) return;
  TPrinterPage& page = PrinterPage();
  page.DMPaper = 0;  // a size of its own
  // Portrait keeps PaperMm's width equal to PageSize.X, which the width below assumes.
  page.Orientation = poPortrait;
  const double width =
      page.PageSize.X / 1000.0 * report::kDotsPerMm - Dots(page.Margins.Left) - Dots(page.Margins.Right);
  const report::TDocumentLayout layout(document_, width);
  // Rounded up so the body holds the whole layout and the last line is not cut.
  const int content = static_cast<int>(std::ceil(layout.TotalHeight() / report::kDotsPerMm * 1000));
  // Capped at kMaxRollLength; a longer document gets a frame of that capped height and so takes
  // further pages.
  page.PageSize.Y = page.Margins.Top + std::min(content, kMaxRollLength) + page.Margins.Bottom;
}

int TDocumentReportLink::PageCount(QPagedPaintDevice&) const {
  const Plan plan = MakePlan();
  const report::TDocumentLayout layout(document_, plan.body.width());
  return static_cast<int>(layout.Paginate(plan.frameHeight).size());
}

bool TDocumentReportLink::Render(QPainter& painter, QPagedPaintDevice& device,
                                 const TReportProgress& progress) const {
  const Plan plan = MakePlan();
  const report::TDocumentLayout layout(document_, plan.body.width());
  const std::vector<report::TDocFrame> frames = layout.Paginate(plan.frameHeight);
  const int pages = static_cast<int>(frames.size());
  // Maps document dots to device units: the device's width over the paper's width in dots.
  const double scale = device.width() / (PrinterPage().PaperMm().width() * report::kDotsPerMm);
  const QString pageOf =
      pageText_.isEmpty() ? Localizer::Text(kPageOfKey, QStringLiteral("Page %1 of %2")) : pageText_;

  painter.save();
  painter.scale(scale, scale);
  for (int page = 0; page < pages; ++page) {
    // Restores the painter before stopping, so the caller's painter is not left scaled.
    if (progress && !progress(page + 1, pages)) {
      painter.restore();
      return false;
    }
    if (page > 0) device.newPage();
    for (int copy = 0; copy < plan.copies; ++copy) {
      const double top = plan.body.top() + copy * (plan.frameHeight + kCopyGapMm * report::kDotsPerMm);
      layout.Paint(painter, QPointF(plan.body.left(), top), frames[page]);
      // On a single receipt the page number says nothing.
      const bool numbered = !roll_ || pages > 1;
      // The footer sits at the bottom of the frame; copies_.value gives an empty label beyond the
      // list.
      layout.PaintFooter(painter, QPointF(plan.body.left(), top + plan.frameHeight - layout.FooterHeight()),
                         copies_.value(copy), numbered ? pageOf.arg(page + 1).arg(pages) : QString());
      if (copy + 1 < plan.copies) {
        // Halfway into the gap, so 4 mm below the frame.
        const double cut = top + plan.frameHeight + kCopyGapMm * report::kDotsPerMm / 2;
        painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.2 * report::kDotsPerMm, Qt::DashLine));
        painter.drawLine(QPointF(plan.body.left(), cut), QPointF(plan.body.right(), cut));
      }
    }
  }
  painter.restore();
  return true;
}
