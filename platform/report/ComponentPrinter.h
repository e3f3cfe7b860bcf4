#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/rtl/Component.h"

class QPrintPreviewDialog;
class QPrinter;
class TBasicReportLink;
class TSaveDialog;

// Prints, previews and exports the report of its current link.
//
// Preview shows the pages in Qt's print preview, from which the operator prints.
// ExportToPDF writes the same pages to a PDF file without asking anything: the file
// appears complete or not at all (it is written beside the target under a temporary
// name and renamed at the end). Reports of more than kProgressRows rows show a modal
// progress window whose Cancel stops the work: an export then leaves no file and ends
// with the silent abort.
class TComponentPrinter : public TComponent {
 public:
  static constexpr int kProgressRows = 2000;

  explicit TComponentPrinter(TComponent* owner = nullptr);
  ~TComponentPrinter() override;

  QString ClassName() const override { return QStringLiteral("TComponentPrinter"); }

  TBasicReportLink* CurrentLink() const { return currentLink_; }
  void SetCurrentLink(TBasicReportLink* link);

  // Modal: returns when the preview closes. Otherwise the preview stays open on its own.
  void Preview(bool modal = true);
  // Raises EInOutError with a Portuguese text when the file cannot be written.
  void ExportToPDF(const QString& fileName);

  // A choice in the preview's tool bar (objectName "PreviewChoice"), say the layout of a
  // document: choosing an entry calls onChoose with its index, then the pages are drawn
  // anew.
  void SetPreviewChoice(const QString& caption, const QStringList& entries, int current,
                        std::function<void(int)> onChoose);
  // A button in the preview's tool bar (objectName "PreviewSavePdf") that asks for a
  // file with dialog and exports the report there; an empty caption takes the
  // localizer's text.
  void SetPreviewSaveDialog(TSaveDialog* dialog, const QString& caption = QString()) {
    previewSave_ = dialog;
    previewSaveCaption_ = caption;
  }

 private:
  struct Choice {
    QString caption;
    QStringList entries;
    int current = 0;
    std::function<void(int)> onChoose;
  };
  void AddPreviewTools(QPrintPreviewDialog& dialog);

  friend class TBasicReportLink;
  void LinkDestroyed(TBasicReportLink* link);
  TBasicReportLink& Link() const;
  void PaintPreview(QPrinter& printer);

  TBasicReportLink* currentLink_ = nullptr;
  std::optional<Choice> choice_;
  TSaveDialog* previewSave_ = nullptr;
  QString previewSaveCaption_;
};

// Tests answer the preview through a handler: it gets the dialog, ready and not shown,
// instead of the modal run. An empty handler restores the real preview.
using PreviewHandler = std::function<void(QPrintPreviewDialog& dialog)>;
PreviewHandler SetPreviewHandler(PreviewHandler handler);
