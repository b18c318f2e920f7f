// Update Device from the main window to the external programs, with stand-ins for the
// Ethernet updater and the flashing program.
#include <chrono>
#include <thread>

#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "app/main_window.h"
#include "app/window_set.h"
#include "support/box_recorder.h"
#include "support/srecord.h"
#include "support/stand_in_programs.h"
#include "support/temp_dir.h"
#include "support/window_helpers.h"
#include "update/boot_window.h"
#include "update/firmware_window.h"

using brenvale::AppFolders;
using brenvale::AppState;
using brenvale::WindowSet;
using brenvale::testing::BoxRecorder;
using brenvale::testing::click;
using brenvale::testing::make_script;
using brenvale::testing::read_text;
using brenvale::testing::TempDir;
using brenvale::testing::wait_for;
using brenvale::testing::when_dialog_shown;
using brenvale::testing::write_text;

namespace {

// Copies the Truck_Demo example, found from the fixtures folder two levels up, into `to` and adds
// an empty bin folder beside its files.
void copy_example(const std::filesystem::path& to) {
  // copy needs the parent folder to exist; the recursive copy then creates `to` itself.
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy(std::filesystem::path(BRENVALE_FIXTURES) / ".." / ".." / "examples" / "Truck_Demo", to,
                        std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(to / "bin");
}

}  // namespace

// Each slot builds a complete application folder in a fresh temporary directory, then clicks the
// main window's Btn_CreateBin and checks the single message box and the files left by the script
// programs.
class UpdateDeviceTest : public QObject {
  Q_OBJECT
 private slots:
  // Also called by hand for each case of the table-driven slot, so the previous TempDir is
  // replaced before each case.
  void init() { dir_ = std::make_unique<TempDir>(); }
  void cleanup() { dir_.reset(); }

  // The lastipadd entry in Brenvale.xml should prefill the boot window's address fields, and the
  // loopback address lets the ping reach a host.
  void withEthernetPortTheUpdaterRunsAgainstTheLoopback() {
    const auto project = dir_->path() / "PROJECTS" / "Truck";
    copy_example(project);
    // The script copies the Ethernet_Update.xml written beside it to a .seen file, so the test can
    // read what the application passed to the updater.
    make_script(dir_->path() / "Ethernet_Update.exe", "cp \"$(dirname \"$0\")/Ethernet_Update.xml\" \"$0.seen\"");
    write_text(dir_->path() / "MASTER" / "SimTalvikK.sim", "firmware");
    write_text(dir_->path() / "Brenvale.xml",
               "<Conf_Settings><lastproj><projectname>Truck</projectname></lastproj><lastipadd><ipaddress>127.0.0.1"
               "</ipaddress></lastipadd></Conf_Settings>");
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    QCOMPARE(state.active.name(), std::string("Truck"));
    BoxRecorder boxes;
    bool icmp_refused = false;
    // The handler runs while the boot window is open modally inside the Btn_CreateBin click, so it
    // must close the window itself or the click would never return.
    when_dialog_shown(windows.boot, [&] {
      QCOMPARE(windows.boot->findChild<QLineEdit*>("E_IP1")->text(), QString("127"));
      click(windows.boot, "Btn_Update");
      // A failed ping that still shows a box is taken as a sandbox without ICMP sockets, not as a
      // failure.
      icmp_refused = windows.boot->ping_res == 0 && !boxes.boxes.empty();
      windows.boot->reject();
    });
    click(windows.main.get(), "Btn_CreateBin");
    // Skips here rather than inside the lambda, because QSKIP only returns from the function it is
    // written in.
    if (icmp_refused) QSKIP("no ICMP socket in this sandbox");
    QCOMPARE(boxes.boxes.size(), std::size_t{1});
    QVERIFY2(boxes.last().startsWith("Started the updater: "), qPrintable(boxes.last()));
    // Checks the size of the bank file this compile produced.
    QCOMPARE(std::filesystem::file_size(project / "bin" / "bank.bin"), std::uintmax_t{65280});
    const std::string seen = read_text(dir_->path() / "Ethernet_Update.exe.seen");
    QVERIFY(seen.find("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>") != std::string::npos);
    QVERIFY(seen.find((project / "bin" / "bank.bin").string()) != std::string::npos);
  }

  void withoutEthernetPortTheFirmwareIsMergedAndFlashed() {
    const auto project = dir_->path() / "PROJECTS" / "Truck";
    copy_example(project);
    std::string par_gen = read_text(project / "ParGen.xml");
    const std::string with = "Device With Ethernet Port";
    // If the example lacked the phrase, find would give npos and replace would throw
    // std::out_of_range, so the test fails loudly.
    par_gen.replace(par_gen.find(with), with.size(), "Device Without Ethernet Port");
    write_text(project / "ParGen.xml", par_gen);
    // The master firmware holds two blocks of S2 records with different fill values and an S9 end
    // record.
    write_text(dir_->path() / "MASTER" / "SXTalvik.sx", brenvale::testing::s2_records(0x388000, 0x38C000, 32, 1) +
                                                            brenvale::testing::s2_records(0x398000, 0x39C000, 32, 2) +
                                                            brenvale::testing::srec('9', 0) + "\r\n");
    // printf writes each argument in brackets; writing to .tmp and renaming means wait_for only
    // ever sees the complete list.
    make_script(dir_->path() / "FlashWrite.exe", "printf '[%s]' \"$@\" > \"$0.tmp\"; mv \"$0.tmp\" \"$0.args\"");
    AppState state(AppFolders{dir_->path()});
    WindowSet windows(state);
    state.active.activate("Truck");
    BoxRecorder boxes;
    when_dialog_shown(windows.firmware, [&] {
      // Choosing index 2 here matches the trailing [2] expected among the flashing program's
      // arguments.
      windows.firmware->findChild<QComboBox*>("cbport")->setCurrentIndex(2);
      // LbButton2 is clicked before LbButton1, so whatever it does happens before the second
      // click.
      click(windows.firmware, "LbButton2");
      click(windows.firmware, "LbButton1");
    });
    click(windows.main.get(), "Btn_CreateBin");
    const auto output = project / "New_SXTalvik.sx";
    QCOMPARE(boxes.boxes.size(), std::size_t{1});
    QVERIFY2(boxes.last().contains(QString::fromStdString(output.string())), qPrintable(boxes.last()));
    QCOMPARE(wait_for(dir_->path() / "FlashWrite.exe.args"), "[" + output.string() + "][2]");
    // The merged firmware carries bank 1 as written by this compile.
    const std::string bank1 = read_text(project / "bin" / "bank1.bin");
    // The S2 record for 0x388000 with 32 data bytes has count 0x24, which is 3 address bytes + 32
    // data + 1 checksum = 36.
    std::string first_record = "S224388000";
    char hex[3];
    // Appends the first 32 bytes of bank1.bin as uppercase hex; the checksum is left off, so find
    // matches the record as a prefix.
    for (int i = 0; i < 32; ++i) {
      std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bank1[static_cast<std::size_t>(i)]));
      first_record += hex;
    }
    QVERIFY(read_text(output).find(first_record) != std::string::npos);
  }

  // Every way Update Device stops says, in one box, what is missing and where; nothing is
  // written for the updater and no program starts.
  void everyStopSaysWhatIsMissingAndWhere() {
    struct Case {
      const char* name;
      bool ethernet_port;
      const char* missing;  // under the application folder, or a TPDO row without frame
      QString says;
    };
    // An empty `missing` string selects the TPDO case, where no file is removed and a bad TPDO
    // file is written instead.
    const Case cases[] = {
        {"master firmware", true, "MASTER/SimTalvikK.sim", "The master firmware is missing: "},
        {"updater", true, "Ethernet_Update.exe", "The updater program is missing: "},
        {"master firmware without port", false, "MASTER/SXTalvik.sx",
         "Error file SXTalvik.sx not found\nThe master firmware is missing: "},
        {"TPDO frame", false, "", "Define Transmit PDO, row 1, column \""},
    };
    // Each case gets its own folder, application state and windows, so one case cannot affect the
    // next.
    for (const Case& c : cases) {
      init();
      const auto project = dir_->path() / "PROJECTS" / "Truck";
      copy_example(project);
      if (!c.ethernet_port) {
        std::string par_gen = read_text(project / "ParGen.xml");
        const std::string with = "Device With Ethernet Port";
        par_gen.replace(par_gen.find(with), with.size(), "Device Without Ethernet Port");
        write_text(project / "ParGen.xml", par_gen);
      }
      // The updater script only leaves a .ran marker, which proves whether it was started.
      make_script(dir_->path() / "Ethernet_Update.exe", "touch \"$0.ran\"");
      write_text(dir_->path() / "MASTER" / "SimTalvikK.sim", "firmware");
      // A file holding just an S9 end record is enough for the firmware to count as present.
      write_text(dir_->path() / "MASTER" / "SXTalvik.sx", brenvale::testing::srec('9', 0) + "\r\n");
      if (*c.missing) {
        std::filesystem::remove(dir_->path() / c.missing);
      } else {
        // The row has no Frame_J1939 attribute, so the application should stop on that row.
        write_text(project / "TpdoJ1939.xml",
                   "<PDOJ1939><row COB-ID=\"0x181\" Dimension=\"1\" Offset=\"1\" DataChange=\"Y\"/></PDOJ1939>");
      }
      AppState state(AppFolders{dir_->path()});
      WindowSet windows(state);
      state.active.activate("Truck");
      BoxRecorder boxes;
      when_dialog_shown(windows.boot, [&] {
        click(windows.boot, "Btn_Update");
        windows.boot->reject();
      });
      // The firmware window is confirmed without choosing a port, so the stop must come from the
      // missing input.
      when_dialog_shown(windows.firmware, [&] { click(windows.firmware, "LbButton1"); });
      click(windows.main.get(), "Btn_CreateBin");
      QCOMPARE(boxes.boxes.size(), std::size_t{1});
      QVERIFY2(boxes.last().startsWith(c.says), qPrintable(c.name + QString(": ") + boxes.last()));
      if (*c.missing) {
        QVERIFY2(boxes.last().contains(QString::fromStdString((dir_->path() / c.missing).string())),
                 qPrintable(boxes.last()));
      } else {
        QVERIFY2(boxes.last().endsWith("\": no value is chosen.\n" +
                                       QString::fromStdString((project / "TpdoJ1939.xml").string())),
                 qPrintable(boxes.last()));
        QVERIFY(!boxes.last().contains("Frame_J1939"));
      }
      // The absence of Ethernet_Update.xml shows nothing was written for the updater.
      QVERIFY(!std::filesystem::exists(dir_->path() / "Ethernet_Update.xml"));
      QVERIFY(!std::filesystem::exists(dir_->path() / "Ethernet_Update.exe.ran"));
      cleanup();
    }
  }

 private:
  std::unique_ptr<TempDir> dir_;
};

// QTEST_MAIN supplies main, creating the Qt application object that the windows need and running
// every private slot.
QTEST_MAIN(UpdateDeviceTest)
#include "update_device_test.moc"
