/*
 * Renders a report link into Qt's print preview, which repaints through PaintPreview whenever it
 * asks for pages, or into a PDF written through QSaveFile. The printer and its current link point
 * at each other; SetCurrentLink, the destructor and LinkDestroyed keep both pointers in step. The
 * preview's extra tools are set up in advance and added to the dialog's own tool bar when the
 * dialog is built. A process-wide handler can take the finished dialog instead of showing it.
 */
#include "platform/report/ComponentPrinter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>
#include <cerrno>
#include <memory>
#include <optional>

#include "platform/report/ReportLink.h"
#include "platform/report/ReportProgress.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DialogParent.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/Localizer.h"
#include "platform/ui/SaveDialog.h"

namespace {

// A function-local static, created on first use and shared by every printer.
PreviewHandler& CurrentPreviewHandler() {
  static PreviewHandler handler;
  return handler;
}

const QString kExportingKey = QStringLiteral("ReportExportingPdf");
const QString kPreparingKey = QStringLiteral("ReportPreparingPages");
const QString kSavePdfKey = QStringLiteral("ReportSavePdf");
// PDF pages are drawn at this resolution; text stays text at any resolution.
constexpr int kPdfResolution = 600;

// Every write failure is reported here: the file name uses native separators, and the errno code
// goes with the exception.
[[noreturn]] void CannotWrite(const QString& fileName, const QString& why, int code) {
  throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.")
                        .arg(QDir::toNativeSeparators(fileName), why),
                    code);
}

// Why a file cannot be created there, in words the operator understands.
void CheckWritable(const QString& fileName) {
  // Checks run from the name outward and the first failure is reported: an empty name, a folder in
  // the way, then the parent folder's existence, kind and write permission.
  if (fileName.trimmed().isEmpty())
    throw EInOutError(QStringLiteral("Informe o nome do arquivo PDF."), ENOENT);
  const QFileInfo file(fileName);
  if (file.isDir()) CannotWrite(fileName, QStringLiteral("já existe uma pasta com esse nome"), EISDIR);
  const QFileInfo folder(file.absolutePath());
  if (!folder.exists())
    CannotWrite(fileName,
                QStringLiteral("a pasta \"%1\" não existe").arg(QDir::toNativeSeparators(folder.filePath())),
                ENOENT);
  if (!folder.isDir())
    CannotWrite(fileName,
                QStringLiteral("\"%1\" não é uma pasta").arg(QDir::toNativeSeparators(folder.filePath())),
                ENOTDIR);
  if (!folder.isWritable())
    CannotWrite(fileName,
                QStringLiteral("sem permissão de gravação na pasta \"%1\"")
                    .arg(QDir::toNativeSeparators(folder.filePath())),
                EACCES);
}

// A progress window for long reports only.
std::optional<report::ReportProgress> ProgressFor(const TBasicReportLink& link, const QString& key,
                                                  const char* fallback) {
  // With kProgressRows at 2000, a report of 2000 rows gets no window and one of 2001 rows gets
  // one. Without a window the render callbacks always answer true.
  if (link.RowCount() <= TComponentPrinter::kProgressRows) return std::nullopt;
  return std::make_optional<report::ReportProgress>(Localizer::Text(key, QString::fromUtf8(fallback)), 1);
}

}  // namespace

PreviewHandler SetPreviewHandler(PreviewHandler handler) {
  // Returns the previous handler so that a test can restore it.
  PreviewHandler previous = std::move(CurrentPreviewHandler());
  CurrentPreviewHandler() = std::move(handler);
  return previous;
}

TComponentPrinter::TComponentPrinter(TComponent* owner) : TComponent(owner) {}

TComponentPrinter::~TComponentPrinter() {
  // Clears the link's pointer back to this printer so the link cannot reach a destroyed printer.
  if (currentLink_ != nullptr) currentLink_->printer_ = nullptr;
}

void TComponentPrinter::SetCurrentLink(TBasicReportLink* link) {
  // The old link is detached before the new one is attached. Setting the same link again leaves it
  // attached.
  if (currentLink_ != nullptr) currentLink_->printer_ = nullptr;
  currentLink_ = link;
  if (currentLink_ != nullptr) currentLink_->printer_ = this;
}

void TComponentPrinter::LinkDestroyed(TBasicReportLink* link) {
  // Only the current link is forgotten; the destruction of any other link changes nothing here.
  if (currentLink_ == link) currentLink_ = nullptr;
}

TBasicReportLink& TComponentPrinter::Link() const {
  if (currentLink_ == nullptr) throw EComponentError(QStringLiteral("Nenhum relatório para imprimir."));
  return *currentLink_;
}

void TComponentPrinter::PaintPreview(QPrinter& printer) {
  TBasicReportLink& link = Link();
  // The paper may have changed since the preview opened (another layout chosen).
  link.PreparePage();
  printer.setPageLayout(link.PrinterPage().QtPageLayout());
  QPainter painter;
  if (!painter.begin(&printer))
    throw EInOutError(QStringLiteral("Não foi possível iniciar a impressão."), EIO);
  std::optional<report::ReportProgress> progress = ProgressFor(link, kPreparingKey, "Preparing pages...");
  // Render gets each page number and the page count. The callback tells it whether to continue:
  // true when there is no progress window, otherwise Step's answer.
  const bool done = link.Render(painter, printer, [&progress](int page, int pages) {
    return !progress || progress->Step(page, pages);
  });
  // Stopping a real print job throws its pages away; a preview just shows fewer.
  if (!done) printer.abort();
  painter.end();
}

void TComponentPrinter::SetPreviewChoice(const QString& caption, const QStringList& entries, int current,
                                         std::function<void(int)> onChoose) {
  choice_ = Choice{caption, entries, current, std::move(onChoose)};
}

void TComponentPrinter::AddPreviewTools(QPrintPreviewDialog& dialog) {
  auto* toolbar = dialog.findChild<QToolBar*>();
  auto* pages = dialog.findChild<QPrintPreviewWidget*>();
  // Both widgets belong to the dialog itself and are found by type. If either is missing, neither
  // tool is added.
  if (toolbar == nullptr || pages == nullptr) return;
  if (choice_) {
    toolbar->addSeparator();
    auto* label = new QLabel(choice_->caption + QStringLiteral(" "), toolbar);
    toolbar->addWidget(label);
    auto* box = new QComboBox(toolbar);
    box->setObjectName(QStringLiteral("PreviewChoice"));
    box->setAccessibleDescription(box->objectName());
    box->setAccessibleName(choice_->caption);
    box->addItems(choice_->entries);
    // The current entry is selected before the signal is connected, so this selection does not
    // call onChoose.
    box->setCurrentIndex(choice_->current);
    label->setBuddy(box);
    toolbar->addWidget(box);
    QObject::connect(box, &QComboBox::currentIndexChanged, box, ui::Guarded([this, pages](int index) {
                       // An index of -1 means no selection and is ignored. The index is stored
                       // before onChoose runs, so it is kept even if onChoose throws.
                       if (index < 0 || !choice_) return;
                       choice_->current = index;
                       // Redrawn even when the choice could not be kept.
                       try {
                         if (choice_->onChoose) choice_->onChoose(index);
                       } catch (...) {
                         pages->updatePreview();
                         // The exception goes on to ui::Guarded after the pages are redrawn.
                         throw;
                       }
                       pages->updatePreview();
                     }));
  }
  if (previewSave_ != nullptr) {
    toolbar->addSeparator();
    QAction* save = toolbar->addAction(previewSaveCaption_.isEmpty()
                                           ? Localizer::Text(kSavePdfKey, QStringLiteral("Save as PDF"))
                                           : previewSaveCaption_);
    save->setObjectName(QStringLiteral("PreviewSavePdf"));
    QObject::connect(save, &QAction::triggered, &dialog, ui::Guarded([this] {
                       // previewSave_ is read again at each click. The export runs only when
                       // Execute returns true, using the FileName the dialog then holds.
                       if (previewSave_ != nullptr && previewSave_->Execute())
                         ExportToPDF(previewSave_->FileName);
                     }));
  }
}

void TComponentPrinter::Preview(bool modal) {
  TBasicReportLink& link = Link();
  link.PreparePage();
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setPageLayout(link.PrinterPage().QtPageLayout());
  printer->setFullPage(true);  // the link lays out its own margins from the paper's corner
  printer->setDocName(link.Caption());

  // Above the window whose printer it is, and modal to it.
  QWidget* parent = ui::DialogParent();
  // The window of the first QWidget up the owner chain becomes the parent. If no owner is a
  // widget, ui::DialogParent() is used.
  for (TComponent* owner = Owner(); owner != nullptr; owner = owner->Owner())
    if (auto* widget = dynamic_cast<QWidget*>(owner)) {
      parent = widget->window();
      break;
    }
  // Declared after printer, so the dialog is destroyed before the printer it draws on whenever
  // these unique_ptrs go out of scope.
  auto dialog = std::make_unique<QPrintPreviewDialog>(printer.get(), parent);
  dialog->setObjectName(Name().isEmpty() ? QStringLiteral("PrintPreview")
                                         : Name() + QStringLiteral("Preview"));
  dialog->setAccessibleDescription(dialog->objectName());
  dialog->setWindowTitle(Localizer::Text(loc::PreviewCaption, QStringLiteral("Print Preview")));
  dialog->resize(1040, 720);  // room in the tool bar for the report's own tools
  QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                   ui::Guarded([this](QPrinter* target) { PaintPreview(*target); }));
  AddPreviewTools(*dialog);

  // With a handler set, the handler gets the dialog, which is destroyed on return whatever modal
  // says.
  if (const PreviewHandler& handler = CurrentPreviewHandler()) {
    handler(*dialog);
    return;
  }
  if (modal) {
    dialog->exec();
    return;
  }
  // Modeless: the dialog lives on its own and takes its printer along when it closes.
  QPrintPreviewDialog* open = dialog.release();
  QPrinter* owned = printer.release();
  open->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(open, &QObject::destroyed, [owned] { delete owned; });
  open->show();
}

void TComponentPrinter::ExportToPDF(const QString& fileName) {
  // Link() comes first, so a printer without a link throws before the file is checked or created.
  TBasicReportLink& link = Link();
  CheckWritable(fileName);
  link.PreparePage();
  // Written under a temporary name in the same folder; renamed only once complete.
  QSaveFile file(fileName);
  // CheckWritable only inspects the folder, so opening can still fail; QSaveFile's own error text
  // is then reported.
  if (!file.open(QIODevice::WriteOnly)) CannotWrite(fileName, file.errorString(), EIO);
  bool done = false;
  {
    // The writer and painter live in this block, so both are gone before the file is cancelled or
    // committed.
    QPdfWriter writer(&file);
    QPageLayout layout = link.PrinterPage().QtPageLayout();
    layout.setMargins(QMarginsF());  // the link lays out its own margins
    writer.setPageLayout(layout);
    writer.setResolution(kPdfResolution);
    writer.setTitle(link.Caption());
    writer.setCreator(QApplication::applicationDisplayName());
    QPainter painter;
    if (!painter.begin(&writer)) CannotWrite(fileName, file.errorString(), EIO);
    std::optional<report::ReportProgress> progress = ProgressFor(link, kExportingKey, "Exporting PDF...");
    done = link.Render(painter, writer,
                       [&progress](int page, int pages) { return !progress || progress->Step(page, pages); });
    painter.end();
  }
  if (!done) {
    // Cancelling discards the temporary file and leaves any file already under fileName untouched;
    // rtl::Abort then ends the export.
    file.cancelWriting();
    rtl::Abort();
  }
  // The commit moves the completed file into place. A failure here is reported like any other
  // write failure.
  if (!file.commit()) CannotWrite(fileName, file.errorString(), EIO);
}
