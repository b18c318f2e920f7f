/*
 * Tests the byte map window, TFMapping, on a copy of the example configuration. The byte buttons
 * are found by names built from the frame kind, frame number and byte; their colours are read from
 * their style sheets. Clicks update the selected-byte label, and signal names come from a DBC
 * copied in as Signals.dbc. The tests also check that the map re-reads the tables after the opened
 * window writes, refuses an unreadable table and recaptions on a language change. The window runs
 * modally, its checks run inside when_dialog_shown, and set_open_window swaps the opening of a
 * byte user's window for a callback.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "report/mapping_window.h"
#include "support/box_recorder.h"
#include "table_window_support.h"

using brenvale::MapUserKind;
using brenvale::TFMapping;
using brenvale::testing::BoxRecorder;
using brenvale::testing::click;
using brenvale::testing::Configuration;
using brenvale::testing::read_text;
using brenvale::testing::when_dialog_shown;
using brenvale::testing::write_text;

namespace {

// Copies only the regular files of the example folder; copy_file throws if a target already
// exists, so it must run on a configuration folder without those files.
void copy_example(const Configuration& config) {
  for (const auto& entry : std::filesystem::directory_iterator(BRENVALE_EXAMPLES "/Truck_Demo")) {
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), config.files().folder / entry.path().filename());
  }
}

// Takes seven characters from the first '#' in the button's style sheet, which is the #RRGGBB
// colour the checks compare.
QString colour_of(TFMapping& window, const char* button) {
  const QString style = window.findChild<QPushButton*>(button)->styleSheet();
  return style.mid(style.indexOf('#'), 7);
}

}  // namespace

class MappingWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void showsEveryByteAndNamesItsUsers() {
    Configuration config;
    copy_example(config);
    TFMapping window(config.state, nullptr);
    QCOMPARE(window.objectName(), QString("TFMapping"));
    QCOMPARE(window.windowTitle(), QString("Byte map of the J1939 frames"));
    std::vector<MapUserKind> opened;
    // Records the kind of window each click would open instead of opening it.
    window.set_open_window([&](MapUserKind kind) { opened.push_back(kind); });
    when_dialog_shown(&window, [&] {
      // Five receive frames of 8 bytes but the transport message of 20; three transmit frames.
      QVERIFY(window.findChild<QPushButton*>("Byte_R1_8"));
      QVERIFY(!window.findChild<QPushButton*>("Byte_R1_9"));
      QVERIFY(window.findChild<QPushButton*>("Byte_R4_20"));
      QVERIFY(window.findChild<QPushButton*>("Byte_T3_8"));
      // Byte 4 of EEC1: a TPDO and an SDO read object, in the overlap colour.
      QCOMPARE(colour_of(window, "Byte_R1_4"), QString(brenvale::kOverlapColour));
      QCOMPARE(colour_of(window, "Byte_R1_1"), QString(brenvale::kUnusedColour));
      // A used byte sets the label and calls the open callback; for this byte the one call made is
      // the TPDO, the first user named.
      click(&window, "Byte_R1_4");
      QCOMPARE(window.findChild<QLabel*>("L_Selected")->text(),
               QString("Byte 4 of frame 1: TPDO 0x181 (Engine speed), SDO read 0x2000/1"));
      // An unused byte opens nothing.
      click(&window, "Byte_R1_1");
      QCOMPARE(window.findChild<QLabel*>("L_Selected")->text(), QString("Byte 1 of frame 1: unused"));
      click(&window, "Byte_T3_2");
      QCOMPARE(window.findChild<QLabel*>("L_Selected")->text(), QString("Byte 2 of frame 3: SDO write 0x3001/0"));
      window.reject();
    });
    window.open_modal();
    // Only two calls: the unused byte opened nothing, and byte 2 of transmit frame 3 gave the SDO
    // write.
    QCOMPARE(opened, (std::vector<MapUserKind>{MapUserKind::kTpdo, MapUserKind::kSdoWrite}));
  }

  void bytesNameTheirSignalsFromTheConfigurationsDatabase() {
    Configuration config;
    copy_example(config);
    // The DBC is stored under the name Signals.dbc, which the map reads signal names from.
    std::filesystem::copy_file(BRENVALE_FIXTURES "/dbc/engine.dbc", config.files().folder / "Signals.dbc");
    TFMapping window(config.state, nullptr);
    // A no-op callback, so clicks open nothing in this test.
    window.set_open_window([](MapUserKind) {});
    when_dialog_shown(&window, [&] {
      // TPDO 0x181 and the SDO read object both take the engine speed of EEC1, in bytes 4-5.
      QCOMPARE(
          window.findChild<QPushButton*>("Byte_R1_5")->toolTip(),
          QString("TPDO 0x181 byte 4-5 = EEC1.EngSpeed [rpm]\nSDO read 0x2000/1 bytes 5, 4 = EEC1.EngSpeed [rpm]"));
      click(&window, "Byte_R1_3");
      QCOMPARE(window.findChild<QLabel*>("L_Selected")->text(),
               QString("Byte 3 of frame 1: TPDO 0x281 byte 3 = EEC1.ActualEngPercentTorque [%] (Engine load), "
                       "SDO read 0x2000/2 byte 3 = EEC1.ActualEngPercentTorque [%]"));
      // A byte with no user gets an empty tooltip.
      QCOMPARE(window.findChild<QPushButton*>("Byte_R1_1")->toolTip(), QString());
      window.reject();
    });
    window.open_modal();
  }

  void aSaveInTheOpenedWindowShowsAtOnce() {
    Configuration config;
    copy_example(config);
    TFMapping window(config.state, nullptr);
    // The opened window "saves": the TPDO moves from bytes 4-5 to bytes 7-8.
    window.set_open_window([&](MapUserKind) {
      // The callback edits the TPDO table on disk: the first Offset="4", ten characters long,
      // becomes Offset="7".
      const auto file = config.files().path(brenvale::Table::kTransmitPdos);
      std::string text = read_text(file);
      text.replace(text.find(R"(Offset="4")"), 10, R"(Offset="7")");
      write_text(file, text);
    });
    when_dialog_shown(&window, [&] {
      QCOMPARE(colour_of(window, "Byte_R1_7"), QString(brenvale::kUnusedColour));
      click(&window, "Byte_R1_5");
      // Byte 7 takes the first user colour as soon as the click returns, without reopening the
      // map.
      QCOMPARE(colour_of(window, "Byte_R1_7"), QString(brenvale::user_colour(0)));
      QCOMPARE(window.findChild<QLabel*>("L_Selected")->text(),
               QString("Byte 5 of frame 1: TPDO 0x181 (Engine speed), SDO read 0x2000/1"));
      window.reject();
    });
    window.open_modal();
  }

  void unreadableTableRefusesToOpen() {
    Configuration config;
    // A truncated table, so reading it fails.
    write_text(config.files().path(brenvale::Table::kReceiveFrames), "<COBID><row");
    TFMapping window(config.state, nullptr);
    BoxRecorder boxes;
    // open_modal returns Rejected at once, with one box that names the unreadable file.
    QCOMPARE(window.open_modal(), int(QDialog::Rejected));
    QCOMPARE(boxes.boxes.size(), std::size_t{1});
    QVERIFY(boxes.last().contains("RCobDef.xml"));
  }

  void languageChangeRecaptions() {
    Configuration config;
    TFMapping window(config.state, nullptr);
    // Set_Lang takes the captions from the catalogue, so after these two entries the title and the
    // close button change.
    config.state.catalogue.set(1312, "Carte des octets");
    config.state.catalogue.set(1317, "Fermer");
    window.Set_Lang();
    QCOMPARE(window.windowTitle(), QString("Carte des octets"));
    QCOMPARE(window.findChild<QPushButton*>("Btn_Close")->text(), QString("Fermer"));
  }
};

QTEST_MAIN(MappingWindowTest)
#include "mapping_window_test.moc"
