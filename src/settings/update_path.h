// Which update a configuration takes: the Ethernet update for a device with Ethernet port, the
// firmware file otherwise. Stricter than the Ethernet-port test of the editors: a missing file
// means no Ethernet port, and letter case matters.
// It sits beside ethernet_port.h on purpose: the two tests read the same Select_Device and give
// different answers on a missing file or other letter case, and both readings are the device's.
// Side by side, a change to one is made while looking at the other; they must not be merged.
#pragma once

#include <filesystem>

namespace brenvale {

class XmlDocument;

bool takes_ethernet_update(const std::filesystem::path& par_gen_file);
// The same test on ParGen.xml already parsed; nullptr stands for a missing file.
bool takes_ethernet_update(const XmlDocument* par_gen);

}  // namespace brenvale
