/*
 * Tests report text wrapping, the paging of a TDocument into frames, and how a roll page grows
 * with its document. Table builds a body of a plain row, then a heading and a titles row, both
 * marked keepWithNext, then numbered items that carry titles index 0; document.titles holds the
 * row that later frames repeat. Paginate is checked for covering every body row once, in order,
 * within the given height, and for moving a heading and titles that would end a frame.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "platform/report/DocumentLayout.h"
#include "platform/report/DocumentReportLink.h"

namespace {

using report::TDocRow;
using report::TDocument;

// titles -1 marks a row with no title set; Table passes 0 for item rows, the value that frames
// after the first report in their own titles field.
TDocRow Row(const QString& text, int titles = -1) {
  TDocRow row;
  row.cells = {{text, 1, Qt::AlignLeft}};
  row.titles = titles;
  return row;
}

// A heading, its table's titles, then rows rows of the table.
TDocument Table(int rows) {
  TDocument document;
  document.header = {Row(QStringLiteral("Loja"))};
  TDocRow heading = Row(QStringLiteral("Itens"));
  heading.keepWithNext = true;
  document.body = {Row(QStringLiteral("Dados")), heading};
  TDocRow titles = Row(QStringLiteral("Títulos"));
  titles.keepWithNext = true;
  document.body.push_back(titles);
  for (int i = 0; i < rows; ++i) document.body.push_back(Row(QStringLiteral("Item %1").arg(i), 0));
  document.titles = {Row(QStringLiteral("Títulos"))};
  return document;
}

TEST(DocumentLayoutTest, TextWrapsAtWordsAndInsideAWordOnlyWhenItMust) {
  QFont font;
  font.setPixelSize(60);
  // One pixel wider than two words, so two words fit per line and five words wrap as 2, 2 and 1.
  const double width = QFontMetricsF(font).horizontalAdvance(QStringLiteral("palavra palavra")) + 1;
  const QString words = QStringLiteral("palavra palavra palavra palavra palavra");
  const QStringList lines = report::WrapText(words, font, width);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("palavra palavra"), QStringLiteral("palavra palavra"),
                                QStringLiteral("palavra")}));
  // 255 characters with no space cannot break at a word, so WrapText must split inside it, and
  // each piece must stay within width.
  const QString word = QString(255, QLatin1Char('x'));
  const QStringList pieces = report::WrapText(word, font, width);
  EXPECT_GT(pieces.size(), 5);
  EXPECT_EQ(pieces.join(QString()), word) << "nothing of a long word is lost";
  for (const QString& piece : pieces) EXPECT_LE(QFontMetricsF(font).horizontalAdvance(piece), width);
}

TEST(DocumentLayoutTest, FramesKeepEveryRowOnceRepeatTitlesAndKeepHeadingsWithTheirRows) {
  const TDocument document = Table(100);
  const report::TDocumentLayout layout(document, 2000);
  // Room for header, footer and twelve times the height of frame {3, 4, -1}, which is body row 3
  // alone with no titles, so about a dozen items fit per frame and 103 body rows need more than
  // five frames.
  const double height =
      layout.HeaderHeight() + layout.FooterHeight() + 12 * layout.FrameBodyHeight({3, 4, -1});
  const std::vector<report::TDocFrame> frames = layout.Paginate(height);
  ASSERT_GT(frames.size(), 5u);
  int next = 0;
  for (size_t f = 0; f < frames.size(); ++f) {
    EXPECT_EQ(frames[f].first, next);
    EXPECT_GT(frames[f].end, frames[f].first);
    EXPECT_LE(layout.HeaderHeight() + layout.FrameBodyHeight(frames[f]) + layout.FooterHeight(),
              height + 1e-6);
    // The first frame carries its titles row in the body, so it repeats none; each later frame
    // repeats title set 0.
    EXPECT_EQ(frames[f].titles, f == 0 ? -1 : 0) << f;
    next = frames[f].end;
  }
  EXPECT_EQ(next, static_cast<int>(document.body.size()));

  // A heading and titles that would close a frame go over with the first item.
  const double tight = layout.HeaderHeight() + layout.FooterHeight() + layout.FrameBodyHeight({0, 3, -1});
  const std::vector<report::TDocFrame> cut = layout.Paginate(tight);
  EXPECT_EQ(cut[0].end, 1);
  EXPECT_EQ(cut[1].first, 1);
}

TEST(DocumentLayoutTest, ARowTallerThanAFrameStillPrintsAndAnEmptyBodyGivesOneFrame) {
  TDocument document;
  // 3000 characters in a layout 500 wide wrap far taller than a 300 frame; the row still gets a
  // frame of its own and is not dropped.
  document.body = {Row(QString(3000, QLatin1Char('y')))};
  const report::TDocumentLayout layout(document, 500);
  const std::vector<report::TDocFrame> frames = layout.Paginate(300);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].end, 1);
  const TDocument empty;
  EXPECT_EQ(report::TDocumentLayout(empty, 500).Paginate(300).size(), 1u);
}

TEST(DocumentLayoutTest, TheRollIsAsLongAsTheDocumentUpToItsLimit) {
  TDocumentReportLink link;
  link.SetRoll(true);
  // 80000 here is 80 mm, as PaperMm checks below, so sizes are in thousandths of a millimetre.
  link.PrinterPage().PageSize.X = 80000;
  link.PrinterPage().Margins = {4000, 3000, 4000, 3000};
  link.SetDocument(Table(10));
  link.PreparePage();
  const int shortRoll = link.PrinterPage().PageSize.Y;
  EXPECT_EQ(link.PrinterPage().DMPaper, 0);
  link.SetDocument(Table(100));
  link.PreparePage();
  EXPECT_GT(link.PrinterPage().PageSize.Y, shortRoll * 5);
  link.SetDocument(Table(20000));
  link.PreparePage();
  // Twenty thousand items hit kMaxRollLength, so the page height is that limit plus the 3000 top
  // and bottom margins.
  EXPECT_EQ(link.PrinterPage().PageSize.Y, 3000 + TDocumentReportLink::kMaxRollLength + 3000);
  EXPECT_NEAR(link.PrinterPage().PaperMm().width(), 80, 0.01);
}

}  // namespace
