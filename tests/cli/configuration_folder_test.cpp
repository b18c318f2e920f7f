// compile, check and eds refuse a folder that is not a configuration with one message each, the
// same words for the three commands, on standard error, and write nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "project/project_store.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace brenvale {
namespace {

namespace fs = std::filesystem;
using testing::run_cli;
using testing::TempDir;
using testing::write_text;

// The ten table names in the order the refusal message lists them; the second test splices this
// text into its expected messages, so it must match the command's wording exactly.
const char* const kTableNames =
    "ParGen.xml, RCobDef.xml, TCobDef.xml, RInfoCob.xml, TInfoCob.xml, TpdoJ1939.xml, pdoJ1939.xml, "
    "NodeGuard.xml, NG_J1939_Frame.xml, SDOClient.xml";

// A path that does not exist, a plain file and folders holding no table file each get their own
// ConfigurationFolder value, and any one table file turns a folder into a configuration.
TEST(ConfigurationFolder, WhatAFolderTurnsOutToBe) {
  TempDir dir;
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "only_bin" / "bin");
  fs::create_directories(dir / "other_files" / "bin");
  // Neither an unrelated file nor a bank file under bin counts as a table, so other_files still
  // has no table file.
  write_text(dir / "other_files" / "notes.txt", "x");
  write_text(dir / "other_files" / "bin" / "bank1.bin", "x");
  write_text(dir / "plain_file", "x");
  EXPECT_EQ(inspect_configuration_folder(ConfigFiles{dir / "none"}), ConfigurationFolder::kMissing);
  EXPECT_EQ(inspect_configuration_folder(ConfigFiles{dir / "plain_file"}), ConfigurationFolder::kNotAFolder);
  for (const char* name : {"empty", "only_bin", "other_files"}) {
    EXPECT_EQ(inspect_configuration_folder(ConfigFiles{dir / name}), ConfigurationFolder::kNoTableFile) << name;
  }
  // Any one of the ten makes a configuration, even an empty file or a folder of its name.
  for (const TableDescriptor& table : kTables) {
    // A fresh folder for each table, so each case holds only that one file.
    TempDir project;
    write_text(project / table.file, "");
    EXPECT_EQ(inspect_configuration_folder(ConfigFiles{project.path()}), ConfigurationFolder::kConfiguration)
        << table.file;
  }
  // A subfolder named ParGen.xml is enough, so the check looks only at whether the name is
  // present, not at what kind of entry it is.
  TempDir folder_named_like_a_table;
  fs::create_directory(folder_named_like_a_table / "ParGen.xml");
  EXPECT_EQ(inspect_configuration_folder(ConfigFiles{folder_named_like_a_table.path()}),
            ConfigurationFolder::kConfiguration);
}

// Each refusal is checked against compile, check and eds, which must all print the same text.
TEST(ConfigurationFolder, CompileCheckAndEdsRefuseInTheSameWords) {
  TempDir dir;
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "only_bin" / "bin");
  write_text(dir / "plain_file", "x");
  const std::string d = dir.path().string();
  struct Folder {
    std::string path;
    std::string message;
  };
  // The two folders without a table file share one message; only the path in front differs.
  const Folder folders[] = {
      {d + "/none", "The configuration folder " + d + "/none does not exist.\n"},
      {d + "/plain_file", d + "/plain_file is not a folder: give the folder of a configuration.\n"},
      {d + "/empty", d + "/empty is not a configuration: it holds none of the table files " + kTableNames + ".\n"},
      {d + "/only_bin",
       d + "/only_bin is not a configuration: it holds none of the table files " + kTableNames + ".\n"},
  };
  for (const Folder& folder : folders) {
    for (const std::string& command :
         {"compile " + folder.path, "check " + folder.path, "eds " + folder.path + " " + d + "/out.eds"}) {
      SCOPED_TRACE(command);
      const testing::CliResult result = run_cli(command);
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(result.out, "");
      // Whole-string equality means the message is the only thing on standard error.
      EXPECT_EQ(result.err, folder.message);
    }
  }
  // Nothing was written anywhere: no data sheet, no bank file.
  EXPECT_FALSE(fs::exists(dir / "out.eds"));
  // The bin folder of only_bin stays empty, so compile wrote no bank file before it refused.
  EXPECT_EQ(testing::entry_count(dir / "only_bin" / "bin"), 0u);
  EXPECT_EQ(testing::entry_count(dir / "empty"), 0u);
}

}  // namespace
}  // namespace brenvale
