/*
 * Drives the message box, exception report and save dialog entry points in two ways. Real Qt
 * dialogs are answered from inside by uitest::WhenShown callbacks that record what they see and
 * then press a button. Replaceable handlers (BoxRecorder, SetSaveDialogHandler) take the call
 * instead of any window. Each test that replaces a handler puts the previous one back, so later
 * tests reach the real dialogs again. MessageBox's flag word selects the buttons, the default
 * button and the icon, and the pressed button comes back as an id:: code.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/AppTitle.h"
#include "platform/ui/DialogParent.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/SaveDialog.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// One real message box case: the flag word, the texts and default button the box must show, the
// button to press, and the id:: code MessageBox must return.
struct BoxCase {
  int flags;
  QStringList buttons;  // in screen order
  QString defaultButton;
  QString pressed;  // empty: Esc
  int answer;
};

class RealMessageBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(RealMessageBoxTest, ShowsPortugueseButtonsAndAnswersTheClassicCode) {
  const BoxCase c = GetParam();
  QStringList seen;
  QString seenDefault;
  QString seenTitle;
  QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
  // The callback runs while the box is on screen, so it records everything before the click or Esc
  // closes the box.
  uitest::WhenShown<QMessageBox>([&](QMessageBox* box) {
    for (QAbstractButton* b : box->buttons()) seen << b->text();
    seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
    seenTitle = box->windowTitle();
    seenIcon = box->icon();
    // With no button to press the answer comes from Esc: flags 1|64 give id::CANCEL, while 48,
    // whose only button is OK, gives id::OK.
    if (c.pressed.isEmpty()) {
      QTest::keyClick(box, Qt::Key_Escape);
      return;
    }
    // Buttons are matched by exact text, so an expected caption must carry its accents ("Não").
    for (QAbstractButton* b : box->buttons())
      if (b->text() == c.pressed) b->click();
  });
  EXPECT_EQ(MessageBox(QStringLiteral("Texto"), QStringLiteral("CONFIRME"), c.flags), c.answer);
  // Both lists are sorted, so only the set of button texts is compared, not their screen order.
  seen.sort();
  QStringList expected = c.buttons;
  expected.sort();
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(seenDefault, c.defaultButton);
  EXPECT_EQ(seenTitle, QStringLiteral("CONFIRME"));
  // The icon is taken from bits 4 to 7 of the flags: 16 gives 1 (Critical), 48 gives 3 (Warning),
  // 36 and 292 give 2 (Question), and 1|64 gives 4 (Information). The table has five entries, so
  // the cases keep that field between 0 and 4.
  const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Critical, QMessageBox::Question,
                                     QMessageBox::Warning, QMessageBox::Information};
  EXPECT_EQ(seenIcon, icons[(c.flags & 0xF0) >> 4]);
}

// 292 is 36 plus 256. The cases show that the extra bit moves the default button from "Sim" to
// "Não", and Esc then answers id::NO.
INSTANTIATE_TEST_SUITE_P(Flags, RealMessageBoxTest,
                         ::testing::Values(BoxCase{16, {"OK"}, "OK", "OK", id::OK},  //
                                           BoxCase{48, {"OK"}, "OK", "", id::OK},
                                           BoxCase{1 | 64, {"OK", "Cancelar"}, "OK", "", id::CANCEL},
                                           BoxCase{36, {"Sim", "Não"}, "Sim", "Sim", id::YES},
                                           BoxCase{36, {"Sim", "Não"}, "Sim", "Não", id::NO},
                                           BoxCase{292, {"Sim", "Não"}, "Não", "Sim", id::YES},
                                           BoxCase{292, {"Sim", "Não"}, "Não", "", id::NO}));

// Recorders stack. The innermost one answers and records each call, and once it is destroyed the
// outer one is active again. That is why the second call returns the outer one's YES and lands
// only in outer.boxes.
TEST(MessageBoxHandlerTest, SeesEveryCallAndRestoresThePreviousHandler) {
  {
    uitest::BoxRecorder outer(id::YES);
    {
      uitest::BoxRecorder inner(id::NO);
      EXPECT_EQ(MessageBox(QStringLiteral("Deseja?"), QStringLiteral("CONFIRME"), 292), id::NO);
      ASSERT_EQ(inner.boxes.size(), 1u);
      EXPECT_EQ(inner.boxes[0].text, QStringLiteral("Deseja?"));
      EXPECT_EQ(inner.boxes[0].caption, QStringLiteral("CONFIRME"));
      EXPECT_EQ(inner.boxes[0].flags, 292);
    }
    EXPECT_EQ(MessageBox(QStringLiteral("x"), QStringLiteral("y"), 36), id::YES);
    EXPECT_EQ(outer.boxes.size(), 1u);
  }
}

struct ReportCase {
  QString message;
  QString shown;
};

class ShowExceptionTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ShowExceptionTest, AppendsAPeriodAfterCharactersAboveIt) {
  // The title is set so that the caption check does not depend on the executable name. It is reset
  // before the ASSERT below, so a failed check cannot leave the title set for later tests.
  ui::SetApplicationTitle(QStringLiteral("Quorvel"));
  uitest::BoxRecorder boxes;
  ShowException(EDatabaseError(GetParam().message));
  ui::ResetApplicationTitle();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, GetParam().shown);
  EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Quorvel"));
  EXPECT_EQ(boxes.boxes[0].flags, mb::OK | mb::ICONERROR);
}

// A period is added when the last character sorts above '.': '?', '0', 'o' and 'ã' do, while '.',
// '!' and ')' do not. For example, "Fim?" becomes "Fim?." and "Tem (1)" stays as it is. Empty text
// stays empty.
INSTANTIATE_TEST_SUITE_P(Texts, ShowExceptionTest,
                         ::testing::Values(ReportCase{"Falhou", "Falhou."}, ReportCase{"Falhou.", "Falhou."},
                                           ReportCase{"Falhou!", "Falhou!"}, ReportCase{"Tem (1)", "Tem (1)"},
                                           ReportCase{"Valor 10", "Valor 10."}, ReportCase{"Fim?", "Fim?."},
                                           ReportCase{"Não", "Não."}, ReportCase{"", ""}));

// EAbort is the silent abort: ShowException shows no box for it.
TEST(ShowExceptionTest, SilentAbortShowsNothing) {
  uitest::BoxRecorder boxes;
  ShowException(EAbort(QStringLiteral("Operation aborted")));
  EXPECT_TRUE(boxes.boxes.empty());
}

// An assertion failure reaches ShowException as a std::exception whose text carries the file and
// line. A plain std::exception is reported by its text and gets the same period rule.
TEST(ShowExceptionTest, AssertionAndForeignErrorsReadTheirText) {
  uitest::BoxRecorder boxes;
  try {
    rtl::AssertFailed(QStringLiteral("Registro não encontrado"), QStringLiteral("trunk\\fontes\\Unit"), 42);
  } catch (const std::exception& e) {
    ShowException(e);
  }
  ShowException(std::runtime_error("plain"));
  ASSERT_EQ(boxes.boxes.size(), 2u);
  // ")" sorts below ".", so the assertion text is shown as it is.
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Registro não encontrado (trunk\\fontes\\Unit, line 42)"));
  EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("plain."));
}

TEST(ShowExceptionTest, CaptionIsTheTitleDerivedFromTheExecutableUntilSet) {
  // Pretends the executable is named in capitals with an extension; until a title is set, the
  // caption is derived from that name in capitalised form without the extension.
  testsupport::ScopedExeFolder exe(QStringLiteral("QUORVEL.EXE"));
  uitest::BoxRecorder boxes;
  ShowException(Exception(QStringLiteral("x")));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Quorvel"));
}

// One completion case: the name the handler returns as if typed, the DefaultExt given, and the
// name RunSaveDialog must return.
struct SaveCase {
  QString typed;
  QString defaultExt;
  QString result;
};

class SaveDialogExtensionTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveDialogExtensionTest, DefaultExtensionCompletesANameWithoutOne) {
  const SaveCase c = GetParam();
  // The handler returns the typed name without a window, so only RunSaveDialog's completion of the
  // name is under test.
  SaveDialogHandler previous = SetSaveDialogHandler([&](const SaveDialogRequest&) { return c.typed; });
  SaveDialogRequest request;
  request.DefaultExt = c.defaultExt;
  EXPECT_EQ(RunSaveDialog(request), c.result);
  SetSaveDialogHandler(previous);
}

// DefaultExt may be bare, dotted or "*.pdf". It is added only when the last path segment has no
// extension: a dot in the folder "v1.0" does not count, and an existing extension is kept in any
// case. An empty DefaultExt adds nothing, and an empty answer (cancel) stays empty.
INSTANTIATE_TEST_SUITE_P(Names, SaveDialogExtensionTest,
                         ::testing::Values(SaveCase{"/tmp/lista", "pdf", "/tmp/lista.pdf"},
                                           SaveCase{"/tmp/lista", "*.pdf", "/tmp/lista.pdf"},
                                           SaveCase{"/tmp/lista.PDF", "pdf", "/tmp/lista.PDF"},
                                           SaveCase{"/tmp/v1.0/lista", ".pdf", "/tmp/v1.0/lista.pdf"},
                                           SaveCase{"/tmp/lista", "", "/tmp/lista"},
                                           SaveCase{"", "pdf", ""}));

TEST(SaveDialogTest, HandlerReceivesTheRequest) {
  SaveDialogRequest seen;
  SaveDialogHandler previous = SetSaveDialogHandler([&](const SaveDialogRequest& r) {
    seen = r;
    return QString();
  });
  EXPECT_EQ(RunSaveDialog({QStringLiteral("/tmp"), QStringLiteral("Arquivo PDF|*.pdf"), QStringLiteral("pdf"),
                           QStringLiteral("Ordens"), QString()}),
            QString());
  SetSaveDialogHandler(previous);
  EXPECT_EQ(seen.InitialDir, QStringLiteral("/tmp"));
  EXPECT_EQ(seen.Filter, QStringLiteral("Arquivo PDF|*.pdf"));
  EXPECT_EQ(seen.FileName, QStringLiteral("Ordens"));
}

// Execute returns false on an empty answer and leaves FileName as proposed. On success, FileName
// takes the completed name, here "/tmp/lista" plus ".pdf".
TEST(SaveDialogTest, ComponentKeepsTheProposedNameWhenCancelled) {
  QString answer;
  SaveDialogHandler previous = SetSaveDialogHandler([&](const SaveDialogRequest&) { return answer; });
  TSaveDialog dialog(nullptr);
  dialog.DefaultExt = QStringLiteral("pdf");
  dialog.FileName = QStringLiteral("Ordens");
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, QStringLiteral("Ordens"));
  answer = QStringLiteral("/tmp/lista");
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/lista.pdf"));
  SetSaveDialogHandler(previous);
}

// The "description|pattern" filter becomes Qt's "description (pattern)". The file is selected
// without its extension, and the result still names the existing file with ".pdf" added. No
// overwrite question appears, because DontConfirmOverwrite is set.
TEST(SaveDialogTest, RealDialogUsesQtFilterAndDoesNotAskToOverwrite) {
  testsupport::ScopedExeFolder folder;
  testsupport::WriteFile(folder.FilePath(QStringLiteral("existente.pdf")), "x");
  QStringList filters;
  bool confirmsOverwrite = true;
  uitest::WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    dialog->selectFile(QStringLiteral("existente"));
    static_cast<QDialog*>(dialog)->accept();
  });
  const QString chosen = RunSaveDialog({folder.Folder(), QStringLiteral("Arquivo PDF|*.pdf"),
                                        QStringLiteral("pdf"), QStringLiteral("lista"), QString()});
  EXPECT_EQ(filters, QStringList{QStringLiteral("Arquivo PDF (*.pdf)")});
  EXPECT_FALSE(confirmsOverwrite);
  EXPECT_EQ(chosen, folder.FilePath(QStringLiteral("existente.pdf")));
}

TEST(SaveDialogTest, CancelledRealDialogGivesEmptyText) {
  // Rejecting the real dialog makes RunSaveDialog return empty text, the same value a handler uses
  // for cancel.
  uitest::WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(RunSaveDialog({QString(), QStringLiteral("Arquivo PDF|*.pdf"), QStringLiteral("pdf"), {}, {}}),
            QString());
}

}  // namespace

// A box belongs to the window whose command asked it, not to whichever window happens to
// be active: it stays above that window and modal.
TEST(MessageBoxParentTest, TheWindowTheOperatorActedInOwnsTheBox) {
  TForm first(nullptr);
  TForm second(nullptr);
  auto* ask = new QPushButton(QStringLiteral("Perguntar"), &second);
  QObject::connect(ask, &QPushButton::clicked, ask, [] {
    MessageBox(QStringLiteral("Deseja realmente excluir o registro?"), QStringLiteral("CONFIRME"), 36);
  });
  first.Show();
  second.Show();
  // The first window is made active so that the active window differs from the one whose button
  // asks the question.
  first.activateWindow();
  QWidget* parent = nullptr;
  bool modal = false;
  uitest::WhenShown<QMessageBox>([&](QMessageBox* box) {
    parent = box->parentWidget();
    modal = box->isModal();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  // The click comes from inside the second window, so the box must take that window as its parent
  // even though the first window is active.
  QTest::mouseClick(ask, Qt::LeftButton);
  EXPECT_EQ(parent, &second);
  EXPECT_TRUE(modal);
  // Once it is gone, its window is the one a further box belongs to, until the operator
  // turns to another.
  EXPECT_EQ(ui::DialogParent(), &second);
  // Clicking another window moves DialogParent to that window.
  QTest::mouseClick(&first, Qt::LeftButton);
  EXPECT_EQ(ui::DialogParent(), &first);
}
