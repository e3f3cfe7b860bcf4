/*
 * Turns page settings kept in thousandths of a millimetre into Qt page objects: known paper codes
 * become Qt's standard sizes, and any other code becomes an exact custom size taken from PageSize.
 * PaperMm and QtPageLayout both start from QtPageSize, so orientation and margins apply to the
 * same paper.
 */
#include "platform/report/PrinterPage.h"

#include <QMarginsF>

namespace {

double Mm(int thousandths) {
  return thousandths / 1000.0;
}

}  // namespace

QPageSize TPrinterPage::QtPageSize() const {
  switch (DMPaper) {
    case dmpaper::Letter:
      return QPageSize(QPageSize::Letter);
    case dmpaper::Legal:
      return QPageSize(QPageSize::Legal);
    case dmpaper::A3:
      return QPageSize(QPageSize::A3);
    case dmpaper::A4:
      return QPageSize(QPageSize::A4);
    case dmpaper::A5:
      return QPageSize(QPageSize::A5);
    default:
      // Exactly as given: a receipt roll must not be taken for a near standard paper.
      return QPageSize(QSizeF(Mm(PageSize.X), Mm(PageSize.Y)), QPageSize::Millimeter, QString(),
                       QPageSize::ExactMatch);
  }
}

QSizeF TPrinterPage::PaperMm() const {
  const QSizeF size = QtPageSize().size(QPageSize::Millimeter);
  // Landscape swaps the sides: A4's 210 x 297 mm reads as 297 x 210.
  return Orientation == poLandscape ? size.transposed() : size;
}

QPageLayout TPrinterPage::QtPageLayout() const {
  return QPageLayout(QtPageSize(),
                     Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(Mm(Margins.Left), Mm(Margins.Top), Mm(Margins.Right), Mm(Margins.Bottom)),
                     QPageLayout::Millimeter);
}
