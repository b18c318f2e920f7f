// The two passes of a compile, each filling one form from the same table files. Internal to the
// compiler: callers use `Compiler`.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <vector>

#include "compiler/byte_pack.h"
#include "compiler/compile_clock.h"
#include "compiler/project_documents.h"
#include "project/result.h"

namespace brenvale {

// How many rows a table brought to a form, and how many the form can hold. Rows beyond the
// capacity are left out of the form and its counts.
struct TableFill {
  std::size_t rows = 0;
  std::size_t capacity = 0;
  bool overflows() const { return rows > capacity; }
  std::size_t held() const { return rows < capacity ? rows : capacity; }
};
// By table; the settings file brings no rows, and the image counts no node-guarding or SDO
// client frames (it takes a fixed set of them), so those entries stay empty.
using FormFill = std::array<TableFill, kTableCount>;

inline TableFill& fill_of(FormFill& fill, Table table) { return fill[static_cast<std::size_t>(table)]; }
inline const TableFill& fill_of(const FormFill& fill, Table table) { return fill[static_cast<std::size_t>(table)]; }

// The bank pass, then the image pass, over the files of `documents`, each file parsed once. The
// bank pass writes its pre-sets and rows and leaves every other byte of the banks as it was; it
// fails on a file that cannot be parsed or on the first value it cannot convert (bytes written
// before stay written), and the image is then left unspecified. The image pass rebuilds the whole
// image and never fails on a value. On success `bank_fill` and `image_fill` say how many rows each
// form was offered. Given `collected`, every such failure is added to it instead (a file that
// cannot be parsed then counts as missing, a value that cannot be converted as 0) and the passes
// run to their end.
Status run_passes(ByteSpan bank1, ByteSpan bank2, ByteSpan image, ProjectDocuments& documents,
                  const LocalDateTime& when, FormFill& bank_fill, FormFill& image_fill,
                  std::vector<Error>* collected = nullptr);

// Each pass on its own. The image pass reads ParGen.xml first; a file it cannot parse fails it,
// or counts as missing when `unparsed_as_missing`.
Result<FormFill> run_bank_pass(ByteSpan bank1, ByteSpan bank2, ProjectDocuments& documents, const LocalDateTime& when,
                               std::vector<Error>* collected = nullptr);
Result<FormFill> run_image_pass(ByteSpan image, ProjectDocuments& documents, bool unparsed_as_missing = false);

// The object size of a size code: 0 gives 4 bytes, 1 gives 2 bytes, anything else 1 byte.
inline std::uint32_t object_size(std::int32_t size_code) { return size_code == 0 ? 4u : size_code == 1 ? 2u : 1u; }

// A check-box cell as the compiler reads it: "Y" in either case (is_y_any_case).
bool y_flag(const RowAttributes& row, const char* name);

}  // namespace brenvale
