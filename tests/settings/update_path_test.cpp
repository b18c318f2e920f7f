/*
 * Compares two readings of the hardware variant in ParGen.xml. ethernet_port_test answers for
 * every file, including a missing or broken one. takes_ethernet_update is true only for the exact
 * device text. The second test checks that read_ethernet_port turns a broken file into an error
 * that names it.
 */
#include <gtest/gtest.h>

#include "settings/ethernet_port.h"
#include "settings/update_path.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

using testing::TempDir;
using testing::write_text;

// The editors' Ethernet-port test and the stricter update-path test side by side.
TEST(HardwareVariant, EthernetPortTestAndUpdatePath) {
  // Each case pairs a file body with the expected answer of both functions for that same file.
  struct Case {
    const char* file;  // nullptr: no ParGen.xml
    EthernetPort port;
    bool ethernet_update;
  };
  // A missing file counts as with port but takes no update. Other case spellings still pass the
  // port test, but not the update path. A trailing blank gives kNeither. No Select_Device, or
  // truncated XML, gives kWithoutPort.
  const Case cases[] = {
      {nullptr, EthernetPort::kWithPort, false},
      {"<Par_Gen><Select_Device>Device With Ethernet Port</Select_Device></Par_Gen>", EthernetPort::kWithPort, true},
      {"<Par_Gen><Select_Device>device with ethernet port</Select_Device></Par_Gen>", EthernetPort::kWithPort, false},
      {"<Par_Gen><Select_Device>Device Without Ethernet Port</Select_Device></Par_Gen>", EthernetPort::kWithoutPort,
       false},
      {"<Par_Gen><Select_Device>Device With Ethernet Port </Select_Device></Par_Gen>", EthernetPort::kNeither, false},
      {"<Par_Gen><BaudRateCAN>5</BaudRateCAN></Par_Gen>", EthernetPort::kWithoutPort, false},
      {"<Par_Gen><Select_Device>Device With", EthernetPort::kWithoutPort, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Without a body no file is written, so both calls get a path that does not exist.
    if (c.file) write_text(dir / "ParGen.xml", c.file);
    // The body goes into the failure message so a failing case shows which file it was.
    EXPECT_EQ(ethernet_port_test(dir / "ParGen.xml"), c.port) << (c.file ? c.file : "no file");
    EXPECT_EQ(takes_ethernet_update(dir / "ParGen.xml"), c.ethernet_update) << (c.file ? c.file : "no file");
  }
}

TEST(HardwareVariant, WindowsRefuseABrokenSettingsFile) {
  TempDir dir;
  write_text(dir / "ParGen.xml", "<Par_Gen><Select_Device>");
  const Result<EthernetPort> result = read_ethernet_port(dir / "ParGen.xml");
  ASSERT_FALSE(result.ok());
  // The error must name the file it could not read.
  EXPECT_NE(result.error().message.find("ParGen.xml"), std::string::npos);
}

}  // namespace
}  // namespace brenvale
