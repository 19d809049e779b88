// The grid's export commands as a user reaches them: a right click on the grid opens the
// menu with "匯出 Excel...", Ctrl+E does the same without the menu; the save dialog gets
// the window's title as the default name.
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/globals.h"
#include "forms/flex_grid.h"
#include "forms/grid_xlsx.h"
#include "support/fixtures.h"
#include "support/xlsx_read.h"

namespace mat {
namespace {

using namespace Qt::StringLiterals;

// Builds a window with two grids where only grid gets the export menu, and swaps the save dialog
// for a stub that records the suggested name and returns answer.
class GridXlsxMenuTest : public test::MatTest {
 protected:
  void SetUp() override {
    MatTest::SetUp();
    gvCalendar = u"YYYY/MM/DD"_s;
    gvDateSep = u"/"_s;
    savedDialog = xlsxSaveDialog();
    // An empty answer stands for a cancelled dialog; the dialog's parent must be the grids'
    // window.
    xlsxSaveDialog() = [this](QWidget* parent, const QString& name) {
      EXPECT_EQ(parent, &window);
      dialogs << name;
      return answer;
    };
    window.setWindowTitle(u"物料查詢"_s);
    auto* layout = new QVBoxLayout(&window);
    grid = new FlexGrid(&window);
    plain = new FlexGrid(&window);
    layout->addWidget(grid);
    layout->addWidget(plain);
    addXlsxExportMenu(grid, grid);
    // Headings are separated by |, the cells of addItem text by tabs.
    grid->setFormatString(u"物料代號|物 料 名 稱|最近單價"_s);
    grid->addItem(u"A001\t螺絲釘\t12.5"_s);
    grid->addItem(u"A002\t墊片\t3"_s);
    window.resize(600, 300);
    window.show();
    window.activateWindow();
    // Events sent through the window need it active, so setup stops here if it never becomes so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The item view is either the grid itself or a child of it; focus on it lets Ctrl+E reach the
    // grid.
    view = qobject_cast<QAbstractItemView*>(grid);
    if (!view) view = grid->findChild<QAbstractItemView*>();
    ASSERT_NE(view, nullptr);
    view->setFocus();
  }
  void TearDown() override {
    // Restores the real dialog so later tests do not get the stub.
    xlsxSaveDialog() = savedDialog;
    MatTest::TearDown();
  }

  // A right click in the middle of the grid's cells, through the window as the mouse
  // delivers it.
  QMenu* openMenu() {
    // The click point is the viewport's center mapped into window coordinates, since the click is
    // sent to the window handle.
    QWidget* area = view->viewport();
    const QPoint at = area->mapTo(&window, area->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, at);
    QMenu* menu = nullptr;
    // Waits up to 50 times 20 ms, about one second, for the popup and returns null if no menu
    // appears.
    for (int i = 0; i < 50 && !menu; ++i) {
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) QTest::qWait(20);
    }
    return menu;
  }

  std::function<QString(QWidget*, const QString&)> savedDialog;
  QWidget window;
  FlexGrid* grid = nullptr;
  FlexGrid* plain = nullptr;  // a grid whose window gave it no export
  QAbstractItemView* view = nullptr;
  QStringList dialogs;
  QString answer;
};

TEST_F(GridXlsxMenuTest, RightClickMenuExportsTheGrid) {
  QMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr) << "no menu after a right click";
  ASSERT_EQ(menu->actions().size(), 1);
  QAction* item = menu->actions().first();
  EXPECT_EQ(item->text(), u"匯出 Excel..."_s);
  EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
  answer = tmpPath(u"物料"_s);  // no extension: ".xlsx" is added
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  // The suggested name is the window title plus .xlsx.
  EXPECT_EQ(dialogs, QStringList{u"物料查詢.xlsx"_s});
  const test::XlsxRead x = test::readXlsx(tmpPath(u"物料.xlsx"_s));
  ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
  EXPECT_EQ(x.cell(u"B1"_s).value, u"物 料 名 稱"_s);
  EXPECT_EQ(x.cell(u"C2"_s).value, u"12.5"_s);
  // 12.5 is written as a number cell, type n.
  EXPECT_EQ(x.cell(u"C2"_s).type, u"n"_s);
  EXPECT_EQ(x.frozenRows, 1);
  EXPECT_TRUE(ui.boxes.isEmpty());

  // Escape closes the menu without exporting.
  menu = openMenu();
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_Escape);
  // Still one dialog: nothing ran after Escape.
  EXPECT_EQ(dialogs.size(), 1);
}

TEST_F(GridXlsxMenuTest, CtrlEExportsAndACancelledDialogWritesNothing) {
  answer = tmpPath(u"key.xlsx"_s);
  QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(dialogs, QStringList{u"物料查詢.xlsx"_s});
  const test::XlsxRead x = test::readXlsx(answer);
  ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
  EXPECT_EQ(x.cell(u"A3"_s).value, u"A002"_s);

  answer.clear();  // cancelled
  QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(dialogs.size(), 2);
  // Only key.xlsx exists, hidden files included, so the cancelled export left nothing behind.
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"key.xlsx"_s});
  EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(GridXlsxMenuTest, AGridHasTheExportOnlyWhereItsWindowGaveIt) {
  answer = tmpPath(u"plain.xlsx"_s);
  plain->setFormatString(u"代號|名稱"_s);
  plain->addItem(u"A\tB"_s);
  auto* plainView = plain->findChild<QAbstractItemView*>();
  ASSERT_NE(plainView, nullptr);
  plainView->setFocus();
  // Neither Ctrl+E nor a right click on plain may open a dialog, a popup or a file.
  QTest::keyClick(plainView, Qt::Key_E, Qt::ControlModifier);
  const QPoint at = plainView->viewport()->mapTo(&window, plainView->viewport()->rect().center());
  QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, at);
  // Gives any popup 100 ms to show before checking that none did.
  QTest::qWait(100);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(dialogs.isEmpty());
  EXPECT_FALSE(QFile::exists(answer));
}

}  // namespace
}  // namespace mat
