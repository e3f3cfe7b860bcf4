#pragma once

#include <QStringList>

#include "platform/report/DocumentLayout.h"
#include "platform/report/ReportLink.h"

// Prints a document (DocumentLayout.h) in one of two ways:
// - on sheets: every sheet holds one frame of each copy, stacked (two copies: the top
//   and the bottom half, with a dashed line to cut along); a long document goes on to
//   further sheets, each frame repeating the header;
// - on a roll: one column as wide as the page's body and a page as long as the
//   document, up to kMaxRollLength; beyond that, further pages of that length.
// Each frame ends with a small line: the copy's label and "Página N de M".
class TDocumentReportLink : public TBasicReportLink {
 public:
  // Thousandths of a millimetre, like the page settings: 2 metres.
  static constexpr int kMaxRollLength = 2000000;

  explicit TDocumentReportLink(TComponent* owner = nullptr);

  QString ClassName() const override { return QStringLiteral("TDocumentReportLink"); }

  const report::TDocument& Document() const { return document_; }
  void SetDocument(report::TDocument document) { document_ = std::move(document); }

  // Labels of the copies on each sheet; none prints one unlabelled copy.
  const QStringList& Copies() const { return copies_; }
  void SetCopies(const QStringList& labels) { copies_ = labels; }

  // "Página %1 de %2"; empty uses the localizer's text.
  void SetPageText(const QString& pattern) { pageText_ = pattern; }

  bool Roll() const { return roll_; }
  void SetRoll(bool roll) { roll_ = roll; }

  // On a roll, the page's length follows the document.
  void PreparePage() override;

  QString Caption() const override { return ReportTitle(); }
  int RowCount() const override { return static_cast<int>(document_.body.size()); }
  int PageCount(QPagedPaintDevice& device) const override;
  bool Render(QPainter& painter, QPagedPaintDevice& device, const TReportProgress& progress) const override;

 private:
  struct Plan;
  Plan MakePlan() const;

  report::TDocument document_;
  QStringList copies_;
  bool roll_ = false;
  QString pageText_;
};
