#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <chrono>
#include <thread>

#include "project/atomic_file.h"
#include "project/xml_table.h"
#include "state/app_state.h"
#include "support/box_recorder.h"
#include "support/srecord.h"
#include "support/stand_in_programs.h"
#include "support/temp_dir.h"
#include "update/boot_window.h"
#include "update/firmware_window.h"
#include "update/update_step_window.h"

using namespace brenvale;
using brenvale::testing::BoxRecorder;
using brenvale::testing::make_script;
using brenvale::testing::read_text;
using brenvale::testing::TempDir;
using brenvale::testing::wait_for;
using brenvale::testing::write_text;

namespace {

// Time moves only when a pause is asked for, so waits during a ping cost no real time; now holds
// the total milliseconds paused.
class FakeClock : public PingClock {
 public:
  std::int64_t now_ms() override { return now; }
  void pause_ms(int ms) override { now += ms; }
  std::int64_t now = 0;
};

// Answers the echoes by script: 'r' a reply, anything else silence.
class ScriptedPinger : public Pinger {
 public:
  // The script is read one character per echo sent.
  explicit ScriptedPinger(std::string script) : script_(std::move(script)) {}
  // Rejects any address holding a character other than digits and dots, so an address part edited
  // to x fails here as a bad host.
  Status set_host(const std::string& address) override {
    if (address.find_first_not_of("0123456789.") != std::string::npos) return Error{"not an address"};
    return ok_status();
  }
  // Each send takes the next script letter, and '-' once the script is used up; with rrr, the
  // fourth and later echoes go unanswered.
  Status send_echo() override {
    current_ = sends_ < script_.size() ? script_[sends_] : '-';
    ++sends_;
    return ok_status();
  }
  // Every poll gives the answer of the latest send until the next send changes it.
  Result<EchoState> poll_reply() override { return current_ == 'r' ? EchoState::kReply : EchoState::kWaiting; }

 private:
  std::string script_;
  std::size_t sends_ = 0;
  char current_ = '-';
};

// Finds a control by object name and stops the whole run with qFatal if it is absent, so a renamed
// control fails loudly instead of being dereferenced as null.
template <typename T>
T* child(QWidget* window, const char* name) {
  T* found = window->findChild<T*>(name);
  if (!found) qFatal("no control %s", name);
  return found;
}

// Clicks the named button with the left mouse button, which goes through the same signal as a user
// click.
void click(QWidget* window, const char* name) { QTest::mouseClick(child<QPushButton>(window, name), Qt::LeftButton); }

// Texts of the four address edits, first part to last.
std::array<QString, 4> ip_texts(QWidget* window) {
  return {child<QLineEdit>(window, "E_IP1")->text(), child<QLineEdit>(window, "E_IP2")->text(),
          child<QLineEdit>(window, "E_IP3")->text(), child<QLineEdit>(window, "E_IP4")->text()};
}

}  // namespace

class UpdateWindowsTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs before each test slot, so files one slot writes or deletes never reach the next.
  void init() {
    dir_ = std::make_unique<TempDir>();
    state_ = std::make_unique<AppState>(AppFolders{dir_->path()});
    std::filesystem::create_directories(dir_->path() / "MASTER");
    std::filesystem::create_directories(dir_->path() / "PROJECTS" / "Line4" / "bin");
    // What the Ethernet updater sends: the firmware from MASTER and the compiled image.
    write_text(dir_->path() / "MASTER" / "SimTalvikK.sim", "firmware");
    write_text(dir_->path() / "PROJECTS" / "Line4" / "bin" / "bank.bin", "image");
    state_->active.activate("Line4");
  }
  // Runs after each slot: the state is dropped before its folder is deleted.
  void cleanup() {
    state_.reset();
    dir_.reset();
  }

  // Settings placed in the state before show must appear in the window. The spaced address is
  // split into trimmed parts, option index 2 is selected and read back is unchecked.
  void bootShowsCaptionsAndTheMainWindowsChoices() {
    TFBoot boot(*state_, nullptr);
    state_->settings.ip_address = " 10 . 1 . 2 . 3 ";
    state_->update_option_index = 2;
    state_->read_back = false;
    boot.show();
    QCOMPARE(boot.windowTitle(), QString("Update Device by Ethernet (UDP)"));
    QCOMPARE(child<QLabel>(&boot, "L_SW_Code")->text(), QString("Talvik"));
    QCOMPARE(child<QLabel>(&boot, "L_SW_Desc")->text(), QString("Update Device Using the Ethernet Port"));
    QCOMPARE(child<QLabel>(&boot, "L_IP_Address")->text(), QString("Insert the IP Address of Device"));
    QCOMPARE(child<QLineEdit>(&boot, "E_IP3")->toolTip(), QString("Insert third byte of IP Address"));
    QCOMPARE(child<QPushButton>(&boot, "Btn_Update")->text(), QString("Execute Update Firmware"));
    QCOMPARE(child<QPushButton>(&boot, "Btn_Cancel")->toolTip(), QString("Exit without to do the Update"));
    QCOMPARE(child<QCheckBox>(&boot, "CB_Update_Option_Read_Back")->text(), QString("Read Back"));
    // The serial and search panels are never visible in this window.
    QVERIFY(!child<QWidget>(&boot, "P_Serial")->isVisible());
    QVERIFY(!child<QWidget>(&boot, "P_Eth_Search")->isVisible());
    QCOMPARE(boot.size(), QSize(449, 230));
    auto* options = child<QComboBox>(&boot, "CB_Update_Options");
    QCOMPARE(options->count(), 3);
    QCOMPARE(options->itemText(1), QString("Firmware"));
    QCOMPARE(options->currentIndex(), 2);
    QVERIFY(!child<QCheckBox>(&boot, "CB_Update_Option_Read_Back")->isChecked());
    // The spaces around each part are gone once the address is split into the edits.
    QCOMPARE(ip_texts(&boot), (std::array<QString, 4>{"10", "1", "2", "3"}));
    boot.hide();

    // A last address that is no valid dotted address leaves the edits as they were.
    state_->settings.ip_address = "192.168.2";
    // On the second show the option and read back still come from the state, unlike the invalid
    // address.
    state_->update_option_index = 0;
    state_->read_back = true;
    boot.show();
    QCOMPARE(ip_texts(&boot), (std::array<QString, 4>{"10", "1", "2", "3"}));
    QCOMPARE(options->currentIndex(), 0);
    QVERIFY(child<QCheckBox>(&boot, "CB_Update_Option_Read_Back")->isChecked());
  }

  // A dot typed in an address part is swallowed. In the first three parts it moves focus to the
  // next part. In the last part focus stays.
  void bootDotKeyMovesToTheNextPart() {
    TFBoot boot(*state_, nullptr);
    boot.show();
    // Focus checks need the window to be active first.
    QVERIFY(QTest::qWaitForWindowActive(&boot));
    auto* e2 = child<QLineEdit>(&boot, "E_IP2");
    auto* e4 = child<QLineEdit>(&boot, "E_IP4");
    e2->setFocus();
    e2->clear();
    QTest::keyClicks(e2, "16.");
    QCOMPARE(e2->text(), QString("16"));
    QVERIFY(child<QLineEdit>(&boot, "E_IP3")->hasFocus());
    e4->setFocus();
    e4->setText("");
    QTest::keyClicks(e4, "5.");
    QCOMPARE(e4->text(), QString("5"));
    QVERIFY(e4->hasFocus());
  }

  void bootUpdatePingsWritesTheFileAndRunsTheUpdater() {
    // The stand-in updater proves that the parameter file was written before it started.
    make_script(dir_->path() / "Ethernet_Update.exe", "cp \"$(dirname \"$0\")/Ethernet_Update.xml\" \"$0.seen\"");
    // With this clock, any waits between echoes take no real time.
    FakeClock clock;
    TFBoot boot(*state_, nullptr);
    boot.set_ping_clock(&clock);
    // Each echo gets a reply.
    boot.set_pinger_factory([] { return std::make_unique<ScriptedPinger>("rrr"); });
    state_->settings.ip_address = "127.0.0.1";
    // Option index 1 is Firmware, so the parameter file should hold only the master firmware
    // operation.
    state_->update_option_index = 1;
    state_->read_back = false;
    boot.show();
    BoxRecorder boxes;
    click(&boot, "Btn_Update");
    // Exactly one box, a plain message, reports the updater run.
    QCOMPARE(boxes.boxes.size(), std::size_t{1});
    QCOMPARE(boxes.boxes[0].first, brenvale::ui::BoxKind::kMessage);
    QCOMPARE(boxes.last(),
             QString::fromStdString("Started the updater: " + (dir_->path() / "Ethernet_Update.exe").string() +
                                    "\nWith the parameter file: " + (dir_->path() / "Ethernet_Update.xml").string() +
                                    "\nThe updater has ended."));
    // ping_res is 1 after the device answered, and 0 in the refusals below where no ping took
    // place.
    QCOMPARE(boot.ping_res, 1);
    const std::string seen = read_text(dir_->path() / "Ethernet_Update.exe.seen");
    // The copy taken by the updater matches the file left afterwards, so the file was complete
    // before the updater started.
    QCOMPARE(seen, read_text(dir_->path() / "Ethernet_Update.xml"));
    Result<XmlDocument> doc = parse_xml_text(seen, "Ethernet_Update.xml");
    QVERIFY(doc.ok());
    QCOMPARE(*child_text(doc->root(), "IP_Address_Dev"), std::string("127.0.0.1"));
    pugi::xml_node op = doc->root().child("Operations").child("Operation");
    // The single operation names the master firmware file, carries read back 0 from the state and
    // sets Ope_GoToApp_After to 1.
    QCOMPARE(*child_text(op, "Ope_FileName"), (dir_->path() / "MASTER" / "SimTalvikK.sim").string());
    QCOMPARE(*child_text(op, "Ope_Read_Back"), std::string("0"));
    QCOMPARE(*child_text(op, "Ope_GoToApp_After"), std::string("1"));
    // The Firmware option adds no operation for the image.
    QVERIFY(!op.next_sibling("Operation"));
    // The window stays open after a successful run.
    QVERIFY(boot.isVisible());
  }

  // Same flow with the real pinger against 127.0.0.1. A sandbox with no ICMP socket shows as
  // ping_res 0 with a box, and the test is skipped then.
  void bootUpdateAgainstTheLoopback() {
    make_script(dir_->path() / "Ethernet_Update.exe", "touch \"$0.ran\"");
    TFBoot boot(*state_, nullptr);
    state_->settings.ip_address = "127.0.0.1";
    boot.show();
    BoxRecorder boxes;
    click(&boot, "Btn_Update");
    if (boot.ping_res == 0 && !boxes.boxes.empty()) QSKIP("no ICMP socket in this sandbox");
    QCOMPARE(boxes.boxes.size(), std::size_t{1});
    QVERIFY2(boxes.last().startsWith("Started the updater: "), qPrintable(boxes.last()));
    QVERIFY(std::filesystem::exists(dir_->path() / "Ethernet_Update.exe.ran"));
    const std::string xml = read_text(dir_->path() / "Ethernet_Update.xml");
    // The parameter file written with the state's option names the compiled image of Line4.
    QVERIFY(xml.find((dir_->path() / "PROJECTS" / "Line4" / "bin" / "bank.bin").string()) != std::string::npos);
  }

  // Each refusal shows exactly one box, writes no parameter file and does not run the updater. An
  // early reply followed by silence gives a warning. A last part edited to x fails set_host and
  // gives an error naming 127.0.0.x. A write fault while saving gives an error that names
  // Ethernet_Update.xml.
  void bootRefusals() {
    make_script(dir_->path() / "Ethernet_Update.exe", "touch \"$0.ran\"");
    struct Case {
      const char* script;
      const char* ip4;
      bool write_fault;
      brenvale::ui::BoxKind kind;
      QString message;
    };
    const Case cases[] = {
        {"r---", "1", false, brenvale::ui::BoxKind::kWarning,
         "Device Not Found!\nNo answer from the device at the address: 127.0.0.1"},
        {"rrrr", "x", false, brenvale::ui::BoxKind::kError,
         "Error!!! Check the Ip Address\nNo answer from the device at the address: 127.0.0.x"},
        {"rrrr", "1", true, brenvale::ui::BoxKind::kError, ""},
    };
    for (const Case& c : cases) {
      FakeClock clock;
      TFBoot boot(*state_, nullptr);
      boot.set_ping_clock(&clock);
      const std::string script = c.script;
      // The script is captured by value, so each window's factory makes pingers that follow this
      // case.
      boot.set_pinger_factory([script] { return std::make_unique<ScriptedPinger>(script); });
      state_->settings.ip_address = "127.0.0.1";
      boot.show();
      // The edit is changed after show, so the address that is pinged comes from the window's
      // fields and not from the stored setting.
      child<QLineEdit>(&boot, "E_IP4")->setText(c.ip4);
      BoxRecorder boxes;
      // Arms a write fault for the save. It is cleared straight after the click, even for cases
      // that never armed it, so later cases write normally.
      if (c.write_fault) set_write_fault_after(10);
      click(&boot, "Btn_Update");
      set_write_fault_after(std::nullopt);
      QCOMPARE(boxes.boxes.size(), std::size_t{1});
      QCOMPARE(boxes.boxes[0].first, c.kind);
      if (c.message.isEmpty()) {
        QVERIFY2(boxes.last().contains("Ethernet_Update.xml"), qPrintable(boxes.last()));
      } else {
        QCOMPARE(boxes.last(), c.message);
      }
      QVERIFY(!std::filesystem::exists(dir_->path() / "Ethernet_Update.xml"));
      QVERIFY(!std::filesystem::exists(dir_->path() / "Ethernet_Update.exe.ran"));
    }
  }

  // A missing master, image or updater stops the click before any echo. ping_res stays 0, one
  // error box names the missing path, and neither the parameter file nor an updater run appears.
  void bootStopsBeforePingingWhenAFileIsMissing() {
    const std::filesystem::path master = dir_->path() / "MASTER" / "SimTalvikK.sim";
    const std::filesystem::path image = dir_->path() / "PROJECTS" / "Line4" / "bin" / "bank.bin";
    const std::filesystem::path updater = dir_->path() / "Ethernet_Update.exe";
    struct Case {
      std::filesystem::path missing;
      const char* says;
    };
    const Case cases[] = {
        {master, "The master firmware is missing: "},
        {image, "The configuration image is missing: "},
        {updater, "The updater program is missing: "},
    };
    for (const Case& c : cases) {
      // All three files are restored each round, and then only this case's file is removed.
      write_text(master, "firmware");
      write_text(image, "image");
      make_script(updater, "touch \"$0.ran\"");
      std::filesystem::remove(c.missing);
      TFBoot boot(*state_, nullptr);
      boot.set_pinger_factory([] { return std::make_unique<ScriptedPinger>("rrrr"); });
      boot.show();
      BoxRecorder boxes;
      click(&boot, "Btn_Update");
      QCOMPARE(boxes.boxes.size(), std::size_t{1});
      QCOMPARE(boxes.boxes[0].first, brenvale::ui::BoxKind::kError);
      QCOMPARE(boxes.last(), QString::fromStdString(c.says + c.missing.string() + "\nThe update stopped."));
      QCOMPARE(boot.ping_res, 0);
      QVERIFY(!std::filesystem::exists(dir_->path() / "Ethernet_Update.xml"));
      QVERIFY(!std::filesystem::exists(dir_->path() / "Ethernet_Update.exe.ran"));
    }
  }

  // Closing the window during a wait between echoes must end the update with no box, no parameter
  // file and no updater run.
  void bootClosedWhilePingingStartsNothing() {
    make_script(dir_->path() / "Ethernet_Update.exe", "touch \"$0.ran\"");
    // The clock of this ping closes the window during the first pause, as a click on Cancel would.
    class ClosingClock : public FakeClock {
     public:
      explicit ClosingClock(QDialog* d) : dialog(d) {}
      void pause_ms(int ms) override {
        FakeClock::pause_ms(ms);
        dialog->reject();
      }
      QDialog* dialog;
    };
    TFBoot boot(*state_, nullptr);
    ClosingClock clock(&boot);
    boot.set_ping_clock(&clock);
    // The first echo gets no reply, so the ping has to pause, and that pause is when the clock
    // closes the window.
    boot.set_pinger_factory([] { return std::make_unique<ScriptedPinger>("-rr"); });
    boot.show();
    BoxRecorder boxes;
    click(&boot, "Btn_Update");
    QVERIFY(boxes.boxes.empty());
    QVERIFY(!std::filesystem::exists(dir_->path() / "Ethernet_Update.xml"));
    QVERIFY(!std::filesystem::exists(dir_->path() / "Ethernet_Update.exe.ran"));
  }

  // Without MASTER/SXTalvik.sx, showing the window raises one error box that names the expected
  // path, and LbButton2 is disabled.
  void firmwareWindowWithoutMaster() {
    TFModifyFileSx window(*state_, nullptr);
    BoxRecorder boxes;
    window.show();
    QCOMPARE(boxes.boxes.size(), std::size_t{1});
    QCOMPARE(boxes.boxes[0].first, brenvale::ui::BoxKind::kError);
    QCOMPARE(boxes.last(),
             QString::fromStdString("Error file SXTalvik.sx not found\nThe master firmware is missing: " +
                                    (dir_->path() / "MASTER" / "SXTalvik.sx").string() + "\nThe update stopped."));
    QVERIFY(!child<QPushButton>(&window, "LbButton2")->isEnabled());
  }

  // Merging and flashing succeed when the master holds both record ranges, starting at 0x388000
  // and 0x398000, with an S9 end record, and bin holds a bank file for each range.
  void firmwareWindowMergesAndStartsTheFlashingProgram() {
    write_master(testing::s2_records(0x388000, 0x38C000, 32, 1) + testing::s2_records(0x398000, 0x39C000, 32, 2) +
                 testing::srec('9', 0) + "\r\n");
    write_banks();
    make_script(dir_->path() / "FlashWrite.exe", "printf '[%s]' \"$@\" > \"$0.tmp\"; mv \"$0.tmp\" \"$0.args\"");
    TFModifyFileSx window(*state_, nullptr);
    BoxRecorder boxes;
    window.show();
    QVERIFY(boxes.boxes.empty());
    QCOMPARE(window.windowTitle(), QString("Generate Firmware"));
    QCOMPARE(window.size(), QSize(430, 224));
    auto* port = child<QComboBox>(&window, "cbport");
    // Eight ports are listed, and COM1 is selected when the window opens.
    QCOMPARE(port->count(), 8);
    QCOMPARE(port->currentText(), QString("COM1"));
    QCOMPARE(child<QProgressBar>(&window, "Avanzamento")->value(), 0);
    QVERIFY(child<QPushButton>(&window, "LbButton2")->isEnabled());
    // Index 2 is COM3. The program receives 2 as its second argument, while the message names
    // COM3.
    port->setCurrentIndex(2);
    click(&window, "LbButton2");
    const std::filesystem::path output = dir_->path() / "PROJECTS" / "Line4" / "New_SXTalvik.sx";
    QCOMPARE(boxes.boxes.size(), std::size_t{1});
    QCOMPARE(boxes.last(),
             QString::fromStdString("Started the flashing program: " + (dir_->path() / "FlashWrite.exe").string() +
                                    "\nWith the firmware file: " + output.string() + "\nOn the port: COM3"));
    QVERIFY(std::filesystem::exists(output));
    QCOMPARE(wait_for(dir_->path() / "FlashWrite.exe.args"), "[" + output.string() + "][2]");
    // The progress bar is full once the merge is done.
    QCOMPARE(child<QProgressBar>(&window, "Avanzamento")->value(),
             child<QProgressBar>(&window, "Avanzamento")->maximum());
    // LbButton1 closes the window.
    click(&window, "LbButton1");
    QVERIFY(!window.isVisible());
  }

  // A failed merge shows one message box, leaves an earlier New_SXTalvik.sx unchanged and never
  // starts the flashing program. A missing flashing program is reported as a stopped update
  // instead.
  void firmwareWindowNeverFlashesAFailedMerge() {
    make_script(dir_->path() / "FlashWrite.exe", "touch \"$0.ran\"");
    struct Case {
      const char* name;
      std::string master;
      bool banks;
      bool flash_writer;
      QString message;
    };
    const std::string both = testing::s2_records(0x388000, 0x38C000, 32, 1) +
                             testing::s2_records(0x398000, 0x39C000, 32, 2) + testing::srec('9', 0) + "\r\n";
    const QString master = QString::fromStdString((dir_->path() / "MASTER" / "SXTalvik.sx").string());
    const QString earlier = "\nThe merge failed: " +
                            QString::fromStdString((dir_->path() / "PROJECTS" / "Line4" / "New_SXTalvik.sx").string()) +
                            " was not changed and is still the firmware of an earlier merge.";
    const Case cases[] = {
        {"bank 2 not in master", testing::s2_records(0x388000, 0x38C000, 32, 1) + testing::srec('9', 0) + "\r\n", true,
         true, "Bank 2 (0x398000-0x39BFFF) Not Found in " + master + ",Abort Procedure" + earlier},
        {"no bin folder", both, false, true, "Directory Bin Not Found,Abort Procedure" + earlier},
        {"no S9", testing::s2_records(0x388000, 0x38C000, 32, 1), true, true,
         "File New Sx Not Create,Abort Procedure\n" + master + ": no S7, S8 or S9 end record" + earlier},
        {"no flashing program", both, true, false,
         "FlashWrite.exe Not Found, Procedure Aborted\nThe flashing program is missing: " +
             QString::fromStdString((dir_->path() / "FlashWrite.exe").string()) + "\nThe update stopped."},
    };
    for (const Case& c : cases) {
      write_master(c.master);
      // bin is removed each round and rebuilt only for cases that have banks.
      std::filesystem::remove_all(dir_->path() / "PROJECTS" / "Line4" / "bin");
      if (c.banks) write_banks();
      // The flashing program is hidden by renaming it and is renamed back once the case is done.
      if (!c.flash_writer) std::filesystem::rename(dir_->path() / "FlashWrite.exe", dir_->path() / "Other.exe");
      // An output of an earlier merge must not be flashed in place of the new one, and stays as
      // it was.
      write_text(dir_->path() / "PROJECTS" / "Line4" / "New_SXTalvik.sx", "old firmware\r\n");
      TFModifyFileSx window(*state_, nullptr);
      BoxRecorder boxes;
      window.show();
      click(&window, "LbButton2");
      QCOMPARE(boxes.boxes.size(), std::size_t{1});
      QCOMPARE(boxes.boxes[0].first, brenvale::ui::BoxKind::kMessage);
      QCOMPARE(boxes.last(), c.message);
      if (c.flash_writer) {
        QCOMPARE(read_text(dir_->path() / "PROJECTS" / "Line4" / "New_SXTalvik.sx"), std::string("old firmware\r\n"));
        // LbButton2 stays visible after a failed merge.
        QVERIFY(!child<QPushButton>(&window, "LbButton2")->isHidden());
      } else {
        std::filesystem::rename(dir_->path() / "Other.exe", dir_->path() / "FlashWrite.exe");
      }
      if (std::string(c.name) == "bank 2 not in master") {
        // Only the bank that failed is painted red.
        QCOMPARE(child<QCheckBox>(&window, "Cbbank2")->palette().color(QPalette::Window), QColor(Qt::red));
        QVERIFY(child<QCheckBox>(&window, "Cbbank1")->palette().color(QPalette::Window) != QColor(Qt::red));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QVERIFY(!std::filesystem::exists(dir_->path() / "FlashWrite.exe.ran"));
  }

  // show_update_window must open TFBoot for kEthernetUpdate and TFModifyFileSx for kFirmwareFile.
  void updateStepChoosesTheWindowByTheUpdatePath() {
    TFBoot boot(*state_, nullptr);
    TFModifyFileSx firmware(*state_, nullptr);
    BoxRecorder boxes;
    struct Case {
      UpdatePath path;
      bool ethernet;
    };
    // The step follows the path it is given, whatever ParGen.xml says by now.
    write_text(dir_->path() / "PROJECTS" / "Line4" / "ParGen.xml",
               "<Par_Gen><Select_Device>Device With Ethernet Port</Select_Device></Par_Gen>");
    const Case cases[] = {{UpdatePath::kEthernetUpdate, true}, {UpdatePath::kFirmwareFile, false}};
    for (const Case& c : cases) {
      QDialog* shown = nullptr;
      for (QDialog* d : {static_cast<QDialog*>(&boot), static_cast<QDialog*>(&firmware)}) {
        // Zero-delay timers fire inside the event loop that shows the window; whichever dialog is
        // visible records itself and rejects, which lets the call return.
        QTimer::singleShot(0, d, [d, &shown] {
          if (d->isVisible()) {
            shown = d;
            d->reject();
          }
        });
      }
      show_update_window(c.path, boot, firmware);
      QCOMPARE(shown, c.ethernet ? static_cast<QDialog*>(&boot) : static_cast<QDialog*>(&firmware));
    }
  }

 private:
  void write_master(const std::string& text) { write_text(dir_->path() / "MASTER" / "SXTalvik.sx", text); }
  // Two 16384-byte bank files filled with patterns 1 and 2, one for each master range.
  void write_banks() {
    const auto b1 = testing::pattern(16384, 1);
    const auto b2 = testing::pattern(16384, 2);
    write_text(dir_->path() / "PROJECTS" / "Line4" / "bin" / "bank1.bin", std::string(b1.begin(), b1.end()));
    write_text(dir_->path() / "PROJECTS" / "Line4" / "bin" / "bank2.bin", std::string(b2.begin(), b2.end()));
  }

  // Recreated by init and released by cleanup in each test slot.
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<AppState> state_;
};

QTEST_MAIN(UpdateWindowsTest)
#include "update_windows_test.moc"
