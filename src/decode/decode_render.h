// A decoded configuration as text for people or as JSON for tools. Both come from one list of
// fields per record, so that the two always show the same things.
#pragma once

#include <string>
#include <vector>

#include "decode/decoded_configuration.h"

namespace brenvale {

// `files`: the file names the configuration came from, as given.
std::string decoded_text(const DecodedImage& image, const std::vector<std::string>& files);
std::string decoded_text(const DecodedBanks& banks, const std::vector<std::string>& files);
std::string decoded_json(const DecodedImage& image, const std::vector<std::string>& files);
std::string decoded_json(const DecodedBanks& banks, const std::vector<std::string>& files);

// A JSON string of a text: quotes, backslashes and control characters escaped, other bytes as
// they are.
std::string json_string(const std::string& text);

}  // namespace brenvale
