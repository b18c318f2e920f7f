// The data sheet of the converter with Ethernet port. Its object sections list AccessType before
// DefaultValue and write object types with two digits; it describes every PDO of the tables (up
// to ten of each direction), mapped onto the data objects 0x6000+i (receive) and 0x6050+i
// (transmit).
#include <optional>
#include <string>

#include "eds/eds_lines.h"

namespace brenvale::eds_detail {

namespace {

// The template's author, named in the file's CreatedBy and ModifiedBy lines.
constexpr const char* kTemplateAuthor = "eds@corvane.com";

// Data object letters of the receive and transmit PDOs 1...10.
constexpr const char* kReceiveLetters = "bcdefghjki";
// Each table holds ten letters, one per PDO position. data_objects takes the letter of PDO i as
// the table's i-th character and starts the names of data object i's entries with it.
constexpr const char* kTransmitLetters = "lmnopqrstu";

// One variable section's lines. The aggregate initialisers in this file rely on the field order
// name, data type, access, default value. PDOMapping stays "0" unless a fifth value is given.
struct Var {
  std::string name;
  const char* data_type;
  const char* access;
  std::optional<std::string> default_value;  // no line when absent
  const char* pdo_mapping = "0";
};

// Writes the section in this template's key order. end_with_empty is false only for 1280sub3,
// where no empty line follows before the next section.
void var_section(EdsLines& out, const std::string& section, const Var& var, bool end_with_empty = true) {
  out.section(section);
  out.line("ParameterName", var.name);
  out.line("ObjectType", "0x07");
  out.line("DataType", var.data_type);
  out.line("AccessType", var.access);
  if (var.default_value) out.line("DefaultValue", *var.default_value);
  out.line("PDOMapping", var.pdo_mapping);
  if (end_with_empty) out.empty();
}

void header(EdsLines& out, const EdsInputs& inputs) {
  // The list lengths after sheet_text's cut. They feed NrOfRXPDO, NrOfTXPDO and the object lists,
  // so the lists name exactly the PDO objects written further down.
  const auto receive = static_cast<unsigned>(inputs.pdos.receive.size());
  const auto transmit = static_cast<unsigned>(inputs.pdos.transmit.size());

  out.section("FileInfo");
  // This template's creation and modification stamps are fixed text, so the time given to the
  // writer has no effect on it.
  out.line("FileName", "s1.eds");
  out.line("FileVersion", "1");
  out.line("FileRevision", "0");
  out.line("EDSVersion", "4.0");
  out.line("Description", "Example for CANopen Library.");
  out.line("CreationTime", "12:09PM");
  out.line("CreationDate", "08-15-2005");
  out.line("CreatedBy", kTemplateAuthor);
  out.line("ModificationTime", "12:01PM");
  out.line("ModificationDate", "12-09-2013");
  out.line("ModifiedBy", kTemplateAuthor);
  out.empty();

  out.section("DeviceInfo");
  out.line("VendorName", "port GmbH Halle");
  out.line("VendorNumber", "0x34");
  out.line("ProductName", "CANopen Library Example \"s1\"");
  out.line("ProductNumber", "0x80015");
  out.line("RevisionNumber", "0x0");
  out.line("OrderCode", "0318/1");
  baud_rate_lines(out);
  out.line("DynamicChannelsSupported", "0");
  out.line("GroupMessaging", "0");
  out.line("LSS_Supported", "0");
  out.line("Granularity", "0");
  out.line("SimpleBootUpSlave", "1");
  out.line("SimpleBootUpMaster", "0");
  out.line("NrOfRXPDO", dec(receive));
  out.line("NrOfTXPDO", dec(transmit));
  out.empty();

  out.section("Comments");
  out.line("Lines", "0");
  out.empty();

  out.section("DummyUsage");
  // Writes Dummy0001 to Dummy0007, each with the value 0.
  for (int k = 1; k <= 7; ++k) out.line("Dummy000" + dec(k), "0");
  out.empty();

  out.section("MandatoryObjects");
  out.line("SupportedObjects", "3");
  out.line("1", "0x1000");
  out.line("2", "0x1001");
  out.line("3", "0x1018");
  out.empty();

  out.section("OptionalObjects");
  // Five fixed objects plus three per PDO (communication, mapping and data object). With 2 receive
  // and 1 transmit PDOs, 3·2+3·1+5 = 14 entries follow.
  out.line("SupportedObjects", dec(3 * receive + 3 * transmit + 5));
  const char* fixed[] = {"0x1005", "0x1006", "0x1008", "0x1017", "0x1280"};
  unsigned k = 1;
  for (const char* index : fixed) out.line(dec(k++), index);
  // item numbers its entries through the shared counter k, so the numbering runs on from the fixed
  // entries above.
  auto item = [&](unsigned index) { out.line(dec(k++), "0x" + hex(index, 4)); };
  for (unsigned i = 0; i < receive; ++i) {
    item(0x1400 + i);
    item(0x1600 + i);
  }
  for (unsigned i = 0; i < transmit; ++i) {
    item(0x1800 + i);
    item(0x1A00 + i);
  }
  for (unsigned i = 0; i < receive; ++i) item(0x6000 + i);
  for (unsigned i = 0; i < transmit; ++i) item(0x6050 + i);
  out.empty();

  // The server SDO objects, so that masters that read objects through these lists find them.
  out.section("ManufacturerObjects");
  out.line("SupportedObjects", dec(static_cast<unsigned>(inputs.sdo_objects.size())));
  // The manufacturer list numbers its entries from 1 again and reuses item for them.
  k = 1;
  for (const SDO_Index& object : inputs.sdo_objects) item(object.Index);
  out.empty();
}

void fixed_sections(EdsLines& out) {
  // The initialisers read name, data type, access, default value.
  var_section(out, "1000", {"Device Type", "0x0007", "const", "0x0000000"});
  var_section(out, "1001", {"Error Register", "0x0005", "ro", "0x00"});
  var_section(out, "1005", {"COB-ID SYNC", "0x0007", "rw", "0x80000080"});
  var_section(out, "1006", {"Communication Cycle Period", "0x0007", "rw", "0x00000000"});
  var_section(out, "1008", {"Manufacturer Device Name", "0x0009", "const", "s1"});
  var_section(out, "1017", {"Producer Heartbeat Time", "0x0006", "rw", "0x000003E8"});
  // SubNumber 5 counts the sections sub0 to sub4 below.
  record_section(out, "1018", 5, "Identity Object", "0x09");
  var_section(out, "1018sub0", {"number of entries", "0x0005", "ro", "0x4"});
  // With no default value, the section gets no DefaultValue line.
  var_section(out, "1018sub1", {"Vendor Id", "0x0007", "ro", std::nullopt});
  var_section(out, "1018sub2", {"Product Code", "0x0007", "ro", std::nullopt});
  var_section(out, "1018sub3", {"Revision number", "0x0007", "ro", std::nullopt});
  var_section(out, "1018sub4", {"Serial number", "0x0007", "ro", std::nullopt});
  record_section(out, "1280", 4, "Client SDO Parameter 1", "0x09");
  var_section(out, "1280sub0", {"Number of Entries", "0x0005", "ro", "0x03"});
  var_section(out, "1280sub1", {"COB-ID Client -> Server", "0x0007", "rw", std::nullopt});
  var_section(out, "1280sub2", {"COB-ID Server -> Client", "0x0007", "rw", std::nullopt});
  // The template runs straight on into the next section here.
  var_section(out, "1280sub3", {"Node ID of the SDO Server", "0x0005", "rw", std::nullopt}, false);
}

// "Name" for the first PDO when `plain_first`, "Name N" otherwise (N counted from 1).
std::string numbered(const char* name, unsigned i, bool plain_first) {
  // Receive parameters leave the first one unnumbered ("… Parameter", then "… Parameter 2").
  // Transmit parameters number every PDO ("… Parameter 1").
  if (i == 0 && plain_first) return name;
  return std::string(name) + " " + dec(i + 1);
}

// COB-ID values: receive PDOs as they are, transmit PDOs with bit 30 set ("0x4" + 7 digits).
void communication_sections(EdsLines& out, unsigned base, const std::vector<PdoSummary>& pdos, bool transmit) {
  for (unsigned i = 0; i < pdos.size(); ++i) {
    const unsigned index = base + i;
    const std::string name = transmit ? numbered("Transmit PDO Communication Parameter", i, false)
                                      : numbered("Receive PDO Communication Parameter", i, true);
    // A transmit COB-ID 0x181 gives "0x40000181", and a receive COB-ID 0x201 gives "0x00000201".
    const std::string cob_id = transmit ? "0x4" + hex(pdos[i].cob_id, 7) : "0x" + hex(pdos[i].cob_id, 8);
    // SubNumber 4 covers the sections sub0 to sub3 below.
    record_section(out, object_section(index), 4, name, "0x09");
    var_section(out, sub_section(index, 0), {"Number of Entries", "0x0005", "ro", "0x03"});
    var_section(out, sub_section(index, 1), {"COB-ID", "0x0007", "rw", cob_id});
    var_section(out, sub_section(index, 2), {"Transmission Type", "0x0005", "rw", "0xFE"});
    var_section(out, sub_section(index, 3), {"Inhibit Time", "0x0006", "rw", "0x0"});
  }
}

// Sub-index j of mapping i maps sub-index j of data object `data_base` + i (8 bits).
void mapping_sections(EdsLines& out, unsigned base, unsigned data_base, const std::vector<PdoSummary>& pdos,
                      bool transmit) {
  for (unsigned i = 0; i < pdos.size(); ++i) {
    const unsigned index = base + i;
    const unsigned length = pdos[i].length;
    const std::string name = transmit ? numbered("Transmit PDO Mapping Parameter", i, false)
                                      : numbered("Receive PDO Mapping Parameter", i, true);
    // SubNumber counts sub0 plus one entry per mapped byte, so a length of 3 gives 4 sections.
    record_section(out, object_section(index), length + 1, name, "0x09");
    var_section(out, sub_section(index, 0), {"Number of Entries", "0x0005", "ro", "0x0" + dec(length)});
    for (unsigned j = 1; j <= length; ++j) {
      // Each entry value is the data object index, the sub-index and the bit length 8. Transmit
      // PDO 1 (data_base 0x6050, i 0), entry 2, gives "0x60500208".
      var_section(out, sub_section(index, j),
                  {"Mapping Entry " + dec(j), "0x0007", "ro", "0x" + hex(data_base + i, 4) + hex(j, 2) + "08"});
    }
  }
}

void data_objects(EdsLines& out, unsigned base, const std::vector<PdoSummary>& pdos, bool transmit) {
  for (unsigned i = 0; i < pdos.size(); ++i) {
    const unsigned index = base + i;
    const unsigned length = pdos[i].length;
    // These are array sections (ObjectType 0x08) named RPDO1, RPDO2… or TPDO1, TPDO2….
    record_section(out, object_section(index), length + 1, (transmit ? "TPDO" : "RPDO") + dec(i + 1), "0x08");
    // The entry count is read-only for receive PDOs 1 and 2. It is writable for every other
    // receive PDO and for every transmit PDO.
    const char* count_access = (transmit || i >= 2) ? "rw" : "ro";
    var_section(out, sub_section(index, 0), {"Number of Entries", "0x0005", count_access, "0x" + dec(length)});
    const char letter = (transmit ? kTransmitLetters : kReceiveLetters)[i];
    for (unsigned j = 1; j <= length; ++j) {
      // Each entry is named by its PDO's letter and its number, for example "l1" and "l2" for
      // transmit PDO 1. These entries are the only sections here written with PDOMapping 1.
      var_section(out, sub_section(index, j), {letter + dec(j), "0x0005", transmit ? "rwr" : "rww", "0x0", "1"});
    }
  }
}

}  // namespace

// Sections follow the order of the object lists. First come the header and lists and the fixed
// objects. Then, per direction, the communication and mapping parameters, then the data objects,
// and the server SDO objects last.
std::string with_port_text(const EdsInputs& inputs, std::vector<Error>& refusals) {
  EdsLines out;
  header(out, inputs);
  fixed_sections(out);
  communication_sections(out, 0x1400, inputs.pdos.receive, false);
  mapping_sections(out, 0x1600, 0x6000, inputs.pdos.receive, false);
  communication_sections(out, 0x1800, inputs.pdos.transmit, true);
  mapping_sections(out, 0x1A00, 0x6050, inputs.pdos.transmit, true);
  data_objects(out, 0x6000, inputs.pdos.receive, false);
  data_objects(out, 0x6050, inputs.pdos.transmit, true);
  // Written after every template section, server_sdo_sections can find an index the template
  // already wrote, such as a data object 0x6000+i, and add a refusal. The text is returned even
  // then; the caller decides what to do with it.
  server_sdo_sections(out, inputs.sdo_objects, refusals);
  out.empty();
  return out.take();
}

}  // namespace brenvale::eds_detail
