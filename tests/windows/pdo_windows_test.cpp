/*
 * Checks the transmit and receive PDO table windows: their size, title and column widths, the
 * frame choices drawn from the receive frame table, the row checks that refuse a bad start byte or
 * size, the row limit for a device without an Ethernet port, and the XML each window writes on OK.
 * Each test builds a Configuration, writes the input tables into its files and constructs the
 * window over config.state. It then drives the window through open_and, whose lambda runs while
 * the window is open and which returns the dialog result. BoxRecorder collects the message boxes
 * shown.
 */
#include <QComboBox>
#include <QtTest>

#include "canopen/rpdo_window.h"
#include "canopen/tpdo_window.h"
#include "support/box_recorder.h"
#include "table_window_support.h"
#include "ui/column_grid.h"

using brenvale::TFDefine_RPDO;
using brenvale::TFDefine_TPDO;
using brenvale::testing::BoxRecorder;
using brenvale::testing::click;
using brenvale::testing::Configuration;
using brenvale::testing::open_and;
using brenvale::testing::read_text;
using brenvale::testing::write_text;
using brenvale::ui::ColumnGrid;

namespace {

// Two receive frames; the second is multi-frame with 20 bytes, which sets the start byte range
// checked below.
constexpr const char* kReceiveFrames =
    "<COBID><row DP=\"0\" PGN=\"61444\" ID_DEV=\"0\" Delete=\"N\" Mnemonic=\"\"/>"
    "<row DP=\"0\" PGN=\"65226\" ID_DEV=\"3\" MultiFrame=\"Y\" NByte=\"20\" Delete=\"N\" Mnemonic=\"\"/></COBID>";

// Column widths in column order, for comparison with the expected defaults.
QList<int> widths(ColumnGrid* grid) {
  QList<int> w;
  for (int c = 0; c < grid->columnCount(); ++c) w << grid->columnWidth(c);
  return w;
}

}  // namespace

class PdoWindowsTest : public QObject {
  Q_OBJECT
 private slots:
  void transmitPdoWindowShape() {
    Configuration config;
    TFDefine_TPDO window(config.state, nullptr);
    QCOMPARE(window.objectName(), QString("TFDefine_TPDO"));
    QCOMPARE(window.windowTitle(), QString("Define Transmit PDO"));
    // The default widths, each widened where its header needs more; the window is as wide as the
    // grid needs to show every column (761 pixels of columns do not fit in 700).
    const QList<int> defaults = {40, 70, 70, 70, 130, 78, 48, 70, 87, 98};
    const QList<int> shown = widths(window.grid());
    QCOMPARE(shown.size(), defaults.size());
    // A failing column is reported by its index.
    for (int c = 0; c < defaults.size(); ++c) QVERIFY2(shown[c] >= defaults[c], qPrintable(QString::number(c)));
    QCOMPARE(window.height(), 337);
    QCOMPARE(window.width(), std::max(700, window.grid()->full_width()));
    QVERIFY(window.width() > 761);
    QCOMPARE(window.grid()->horizontalHeaderItem(6)->text(), QString("On CAN"));
  }

  // Start byte 21 on the 20-byte frame is refused with a message, and the window stays open. Start
  // 18 with size 3 keeps bytes 18 to 20 inside the frame, so the second OK saves.
  void frameChoicesAndStartByteMessage() {
    Configuration config;
    write_text(config.files().path(brenvale::Table::kReceiveFrames), kReceiveFrames);
    BoxRecorder boxes;
    TFDefine_TPDO window(config.state, nullptr);
    QStringList choices;
    const int result = open_and(window, [&] {
      ColumnGrid* grid = window.grid();
      choices = grid->choices(3);
      grid->set_cell(0, 0, "0x181");
      grid->set_cell(0, 1, "1");
      grid->set_cell(0, 2, "21");
      // A choice is the 1-based frame number, the PGN and ID_DEV, each followed by a semicolon;
      // only the frame number is saved, as Frame_J1939.
      grid->set_cell(0, 3, "2;65226;3;");
      click(&window, "Btn_OK");
      grid->set_cell(0, 2, "18");
      grid->set_cell(0, 1, "3");
      click(&window, "Btn_OK");
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(choices, QStringList({"", "1;61444;0;", "2;65226;3;"}));
    QCOMPARE(boxes.last(), QString("Error in row 1!! Start Byte must be between 1 and 20"));
    QCOMPARE(
        read_text(config.files().path(brenvale::Table::kTransmitPdos)),
        std::string("<PDOJ1939><row COB-ID=\"0x181\" Dimension=\"3\" Offset=\"18\" Frame_J1939=\"2\" DataChange=\"\" "
                    "OnCAN=\"\" OnTimer=\"\" SendTimer=\"\" Mnemonic=\"\"/></PDOJ1939><!--SW_VERSION = 2.001-->"));
  }

  // Ten stored rows on a device without an Ethernet port: the window loads and saves only the
  // first four and hides the column at index 7.
  void tenRowsWithoutPortShowAndSaveFour() {
    Configuration config;
    write_text(config.files().path(brenvale::Table::kSettings),
               "<ParGen><Select_Device>Device Without Ethernet Port</Select_Device></ParGen>");
    std::string file = "<PDOJ1939>";
    for (int i = 1; i <= 10; ++i) file += "<row COB-ID=\"" + std::to_string(i) + "\" Dimension=\"1\" Mnemonic=\"\"/>";
    write_text(config.files().path(brenvale::Table::kTransmitPdos), file + "</PDOJ1939>");
    TFDefine_TPDO window(config.state, nullptr);
    int rows = 0;
    bool timer_shown = true;
    open_and(window, [&] {
      rows = window.grid()->data_rows();
      timer_shown = window.grid()->column_shown(7);
      click(&window, "Btn_OK");
    });
    QCOMPARE(rows, 4);
    QVERIFY(!timer_shown);
    const std::string saved = read_text(config.files().path(brenvale::Table::kTransmitPdos));
    QVERIFY(saved.find("COB-ID=\"4\"") != std::string::npos);
    QVERIFY(saved.find("COB-ID=\"5\"") == std::string::npos);
  }

  // The receive window keeps a fixed 700 by 337 size. Size 8 from start byte 2 is refused once,
  // and start byte 1 is accepted.
  void receivePdoWindowSavesAndRefusesBadFrames() {
    Configuration config;
    TFDefine_RPDO window(config.state, nullptr);
    QCOMPARE(window.size(), QSize(700, 337));
    QCOMPARE(window.windowTitle(), QString("Define Receive PDO"));
    QCOMPARE(widths(window.grid()), QList<int>({40, 70, 70, 70, 130, 288}));
    BoxRecorder boxes;
    open_and(window, [&] {
      window.grid()->set_cell(0, 0, "0x201");
      window.grid()->set_cell(0, 1, "8");
      window.grid()->set_cell(0, 2, "2");
      click(&window, "Btn_OK");
      window.grid()->set_cell(0, 2, "1");
      click(&window, "Btn_OK");
    });
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QCOMPARE(boxes.last(), QString("Error in row 1!! Dimension and Start Byte are not correct together"));
    QCOMPARE(read_text(config.files().path(brenvale::Table::kReceivePdos)),
             std::string("<Define_RPDO><row COB-ID=\"0x201\" Dimension=\"8\" Offset=\"1\" Mnemonic=\"\"/></Define_RPDO>"
                         "<!--SW_VERSION = 2.001-->"));

    // A frame row lacking its other attributes makes the next opening fail: the window is rejected
    // and the message must name TCobDef.xml.
    write_text(config.files().path(brenvale::Table::kTransmitFrames), "<COBID><row PGN=\"1\"/></COBID>");
    QCOMPARE(window.open_modal(), int(QDialog::Rejected));
    QVERIFY2(boxes.last().contains("TCobDef.xml"), qPrintable(boxes.last()));
  }
};

QTEST_MAIN(PdoWindowsTest)
#include "pdo_windows_test.moc"
