// What a configuration's table files mean for the converter, worked out from the tables
// themselves: the model a decode of their compile must give back. Written from the table side
// (the rows and settings as the editors store them, with the compile's conversions and
// defaults), not from the bytes, so that it checks the compiler and the decoder together.
#pragma once

#include "compiler/compile_clock.h"
#include "decode/decoded_configuration.h"
#include "project/project_store.h"

namespace brenvale::testing {

DecodedImage image_meaning(const ConfigFiles& files);
// `compiled`: the clock of the compile, whose stamp bank 1 carries.
DecodedBanks banks_meaning(const ConfigFiles& files, const LocalDateTime& compiled);

}  // namespace brenvale::testing
