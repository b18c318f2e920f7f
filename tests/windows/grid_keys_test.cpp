// The keys of every grid window: Enter ends a cell's edit and moves down without closing the
// window, Escape drops only the cell being edited, closing with edits not saved asks first, and
// Ctrl+Z / Ctrl+Y / Ctrl+Shift+Z take back and redo cell edits, pastes and row moves. Each
// window opens the demonstration configuration, whose files a window writes back unchanged.
#include <functional>
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QUndoStack>
#include <QtTest>

#include "canopen/node_guard_window.h"
#include "canopen/rpdo_window.h"
#include "canopen/sdo_client_window.h"
#include "canopen/tpdo_window.h"
#include "j1939/receive_frames_window.h"
#include "j1939/transmit_frames_window.h"
#include "support/box_recorder.h"
#include "table_window_support.h"
#include "ui/column_grid.h"

using brenvale::AppState;
using brenvale::ConfigFiles;
using brenvale::testing::BoxRecorder;
using brenvale::testing::click;
using brenvale::testing::Configuration;
using brenvale::testing::read_text;
using brenvale::testing::when_dialog_shown;
using brenvale::ui::BoxKind;
using brenvale::ui::ColumnGrid;

namespace {

namespace fs = std::filesystem;

const QString kDiscard = "There are changes that have not been saved. Discard them?";

struct GridWindow {
  const char* name;
  std::function<std::unique_ptr<QDialog>(AppState&)> make;
  std::function<int(QDialog&)> open;
  brenvale::Table file;
  int column;      // a free-text column whose first two rows hold texts in the demonstration
  bool rows_move;  // the window has Insert Row and Delete Row
};

template <typename Window>
GridWindow grid_window(const char* name, brenvale::Table file, int column, bool rows_move) {
  return {name,
          [](AppState& state) { return std::make_unique<Window>(state, nullptr); },
          [](QDialog& window) { return static_cast<Window&>(window).open_modal(); },
          file,
          column,
          rows_move};
}

const GridWindow kGridWindows[] = {
    grid_window<brenvale::TFReceive_J1939>("receive frames", brenvale::Table::kReceiveFrames, 1, true),
    grid_window<brenvale::TFTransmit_J1939>("transmit frames", brenvale::Table::kTransmitFrames, 2, true),
    grid_window<brenvale::TFDefine_TPDO>("transmit PDOs", brenvale::Table::kTransmitPdos, 0, true),
    grid_window<brenvale::TFDefine_RPDO>("receive PDOs", brenvale::Table::kReceivePdos, 0, true),
    grid_window<brenvale::TFDefine_NodeGuard>("node guarding", brenvale::Table::kNodeGuard, 0, false),
};

// A configuration holding the demonstration's files.
struct DemoConfiguration : Configuration {
  DemoConfiguration() {
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(BRENVALE_EXAMPLES) / "Truck_Demo")) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), files().folder / entry.path().filename());
    }
  }
};

// Keys go where a user's keys go: to the widget with the focus, shortcuts first.
void key(QDialog& window, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
  QTest::keyClick(target, k, modifiers);
  QCoreApplication::processEvents();  // the editor commits and closes through a queued call
}

void type(QDialog& window, const QString& text) {
  for (const QChar ch : text) {
    QTest::keyClick(window.focusWidget(), ch.toLatin1());
    QCoreApplication::processEvents();
  }
}

bool activate(QDialog& window) {
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

// Runs `action` in the window while it is shown; a window the action left open is ended without
// its question, so that a failing case cannot hang.
int run(const GridWindow& w, QDialog& window, std::function<void(ColumnGrid*)> action) {
  when_dialog_shown(&window, [&window, action] {
    if (activate(window)) {
      auto* grid = window.findChild<ColumnGrid*>("sga");
      grid->setFocus();
      action(grid);
    } else {
      QFAIL("the window did not become active");
    }
    if (window.isVisible()) window.done(QDialog::Rejected);
  });
  return w.open(window);
}

}  // namespace

class GridKeysTest : public QObject {
  Q_OBJECT
 private slots:
  void enterMovesDownEscapeDropsOnlyTheCellEdit() {
    for (const GridWindow& w : kGridWindows) {
      DemoConfiguration config;
      const std::string original = read_text(config.files().path(w.file));
      BoxRecorder boxes;
      std::unique_ptr<QDialog> window = w.make(config.state);
      QString first, second, third;
      QList<int> rows;   // the current row after each Enter
      QList<bool> open;  // whether the window is still shown after each key
      QString typed, escaped;
      const int result = run(w, *window, [&](ColumnGrid* grid) {
        first = grid->cell(0, w.column);
        second = grid->cell(1, w.column);
        third = grid->cell(2, w.column);
        grid->set_current_data_cell(0, w.column);
        key(*window, Qt::Key_Return);  // a selected cell, not in edit
        rows << grid->currentRow();
        open << window->isVisible();
        type(*window, "77");
        key(*window, Qt::Key_Enter);  // ends the edit
        rows << grid->currentRow();
        open << window->isVisible();
        typed = grid->cell(1, w.column);
        type(*window, "99");
        key(*window, Qt::Key_Escape);  // drops the edit, not the window
        open << window->isVisible();
        escaped = grid->cell(2, w.column);
        open << (window->focusWidget() == grid);  // the editor is gone
      });
      QCOMPARE(result, int(QDialog::Rejected));
      QVERIFY2(!first.isEmpty() && !second.isEmpty(), w.name);
      QVERIFY2(rows == QList<int>({1, 2}), w.name);
      QVERIFY2(open == QList<bool>({true, true, true, true}), w.name);
      QVERIFY2(typed == "77", w.name);
      QVERIFY2(escaped == third, w.name);
      QVERIFY2(boxes.boxes.empty(), w.name);
      QVERIFY2(read_text(config.files().path(w.file)) == original, w.name);
    }
  }

  void closingWithEditsAsksFirst() {
    struct Way {
      const char* name;
      std::function<void(QDialog&)> close;
    };
    const Way ways[] = {
        {"Cancel", [](QDialog& window) { click(&window, "Btn_Cancel"); }},
        {"Escape", [](QDialog& window) { key(window, Qt::Key_Escape); }},
        {"title bar", [](QDialog& window) { window.close(); }},
    };
    for (const GridWindow& w : kGridWindows) {
      for (const Way& way : ways) {
        const QString name = QString("%1, %2").arg(w.name, way.name);
        DemoConfiguration config;
        const std::string original = read_text(config.files().path(w.file));
        BoxRecorder boxes(false);
        std::unique_ptr<QDialog> window = w.make(config.state);
        QList<bool> open;
        const int result = run(w, *window, [&](ColumnGrid*) {
          way.close(*window);  // nothing changed: closes without a question
          open << window->isVisible();
        });
        QVERIFY2(result == QDialog::Rejected && open == QList<bool>({false}) && boxes.boxes.empty(), qPrintable(name));

        open.clear();
        const int second = run(w, *window, [&](ColumnGrid* grid) {
          grid->set_current_data_cell(0, w.column);
          type(*window, "5");
          key(*window, Qt::Key_Return);
          way.close(*window);  // answered No
          open << window->isVisible();
          boxes.answer(true);
          grid->setFocus();
          way.close(*window);
          open << window->isVisible();
        });
        QVERIFY2(second == QDialog::Rejected && open == QList<bool>({true, false}), qPrintable(name));
        QVERIFY2(boxes.boxes.size() == 2, qPrintable(name));
        QVERIFY2(boxes.boxes[0] == std::make_pair(BoxKind::kQuestion, kDiscard), qPrintable(name));
        QVERIFY2(read_text(config.files().path(w.file)) == original, qPrintable(name));
      }
    }
  }

  void undoAndRedoCellEditsPastesAndRowMoves() {
    for (const GridWindow& w : kGridWindows) {
      DemoConfiguration config;
      const std::string original = read_text(config.files().path(w.file));
      BoxRecorder boxes;
      std::unique_ptr<QDialog> window = w.make(config.state);
      QString first, second, third;
      QStringList seen;  // rows 0 and 1 of the column after each step
      bool nothing_left = false;
      const int result = run(w, *window, [&](ColumnGrid* grid) {
        auto look = [&] { seen << grid->cell(0, w.column) + "|" + grid->cell(1, w.column); };
        first = grid->cell(0, w.column);
        second = grid->cell(1, w.column);
        third = grid->cell(2, w.column);
        grid->set_current_data_cell(0, w.column);
        type(*window, "11");
        key(*window, Qt::Key_Return);
        look();  // 11|second
        key(*window, Qt::Key_Z, Qt::ControlModifier);
        look();  // first|second
        key(*window, Qt::Key_Y, Qt::ControlModifier);
        look();  // 11|second
        QApplication::clipboard()->setText("21\n22");
        grid->set_current_data_cell(0, w.column);
        key(*window, Qt::Key_V, Qt::ControlModifier);
        look();  // 21|22
        key(*window, Qt::Key_Z, Qt::ControlModifier);
        look();  // 11|second
        key(*window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        look();  // 21|22
        if (w.rows_move) {
          grid->set_current_data_cell(0, w.column);
          click(window.get(), "Btn_InsRow");  // the focus is now on the button
          look();                             // |21
          key(*window, Qt::Key_Z, Qt::ControlModifier);
          look();  // 21|22
          grid->set_current_data_cell(0, w.column);
          click(window.get(), "Btn_DelRow");
          look();  // 22|third
          key(*window, Qt::Key_Z, Qt::ControlModifier);
          look();  // 21|22
        }
        while (grid->undo_stack()->canUndo()) key(*window, Qt::Key_Z, Qt::ControlModifier);
        look();  // first|second
        nothing_left = true;
        click(window.get(), "Btn_OK");  // every edit taken back: the file as it was
      });
      QVERIFY2(nothing_left, w.name);
      QVERIFY2(result == QDialog::Accepted, qPrintable(QString(w.name) + ": " + boxes.last()));
      const QString back = first + "|" + second;
      QStringList expected = {"11|" + second, back, "11|" + second, "21|22", "11|" + second, "21|22"};
      if (w.rows_move)
        expected << "|21"
                 << "21|22"
                 << "22|" + third << "21|22";
      expected << back;
      QVERIFY2(seen == expected, qPrintable(QString(w.name) + ": " + seen.join(", ")));
      QVERIFY2(read_text(config.files().path(w.file)) == original, w.name);
    }
  }

  // The SDO client window has no grid, but Enter must not press OK there either, and closing
  // asks before its edits are lost.
  void sdoClientEnterKeepsTheWindowAndClosingAsks() {
    DemoConfiguration config;
    const std::string original = read_text(config.files().path(brenvale::Table::kSdoClient));
    BoxRecorder boxes(false);
    brenvale::TFDefine_Client_SDO window(config.state, nullptr);
    QList<bool> open;
    when_dialog_shown(&window, [&] {
      QVERIFY(activate(window));
      auto* pgn = window.findChild<QLineEdit*>("E_PGN_Req_Read");
      pgn->setFocus();
      pgn->selectAll();
      type(window, "12");
      key(window, Qt::Key_Return);
      open << window.isVisible();
      key(window, Qt::Key_Escape);  // answered No
      open << window.isVisible();
      key(window, Qt::Key_Z, Qt::ControlModifier);  // the edit's own undo
      key(window, Qt::Key_Escape);                  // nothing changed any more
      open << window.isVisible();
      if (window.isVisible()) window.done(QDialog::Rejected);
    });
    QCOMPARE(window.open_modal(), int(QDialog::Rejected));
    QCOMPARE(open, QList<bool>({true, true, false}));
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QCOMPARE(boxes.last(), kDiscard);
    QCOMPARE(read_text(config.files().path(brenvale::Table::kSdoClient)), original);
  }
};

QTEST_MAIN(GridKeysTest)
#include "grid_keys_test.moc"
