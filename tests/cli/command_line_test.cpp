// The command line guides: a mistyped command is named with the nearest one, no arguments is a
// usage error with the help on standard error, and "help [COMMAND]" describes the commands.
#include <gtest/gtest.h>

#include <string>

#include "support/cli_run.h"

namespace brenvale {
namespace {

using testing::run_cli;

// The text printed after every unknown-command message, listing the commands.
const std::string kCommands =
    "The commands are texts, compile, check, eds, firmware, decode, simulate, report, diff, import-dbc, remember; "
    "brenvale-cli help COMMAND "
    "describes one.\n";

// An unknown command exits with 2, prints nothing on standard output, and on standard error gives
// the message, an optional suggestion and the command list.
TEST(CliCommandLine, UnknownCommandsAreNamedWithTheNearestOne) {
  struct Case {
    const char* arguments;
    std::string err;
  };
  const Case cases[] = {
      {"compiel DIR", "brenvale-cli: unknown command \"compiel\"; did you mean \"compile\"?\n" + kCommands},
      {"Compile DIR", "brenvale-cli: unknown command \"Compile\"; did you mean \"compile\"?\n" + kCommands},
      {"complie DIR", "brenvale-cli: unknown command \"complie\"; did you mean \"compile\"?\n" + kCommands},
      {"chekc DIR", "brenvale-cli: unknown command \"chekc\"; did you mean \"check\"?\n" + kCommands},
      {"ed DIR OUT", "brenvale-cli: unknown command \"ed\"; did you mean \"eds\"?\n" + kCommands},
      {"firmwear DIR M", "brenvale-cli: unknown command \"firmwear\"; did you mean \"firmware\"?\n" + kCommands},
      {"fir DIR M", "brenvale-cli: unknown command \"fir\"; did you mean \"firmware\"?\n" + kCommands},
      {"text", "brenvale-cli: unknown command \"text\"; did you mean \"texts\"?\n" + kCommands},
      {"rember NAME", "brenvale-cli: unknown command \"rember\"; did you mean \"remember\"?\n" + kCommands},
      {"decdoe DIR", "brenvale-cli: unknown command \"decdoe\"; did you mean \"decode\"?\n" + kCommands},
      {"simualte DIR", "brenvale-cli: unknown command \"simualte\"; did you mean \"simulate\"?\n" + kCommands},
      {"reprot DIR", "brenvale-cli: unknown command \"reprot\"; did you mean \"report\"?\n" + kCommands},
      {"dif OLD NEW", "brenvale-cli: unknown command \"dif\"; did you mean \"diff\"?\n" + kCommands},
      // Too far from every command, or the start of several: no guess.
      {"xyz", "brenvale-cli: unknown command \"xyz\"\n" + kCommands},
      {"eeprom DIR", "brenvale-cli: unknown command \"eeprom\"\n" + kCommands},
      {"c DIR", "brenvale-cli: unknown command \"c\"\n" + kCommands},
      {"--version compiel", "brenvale-cli: unknown command \"compiel\"; did you mean \"compile\"?\n" + kCommands},
      {"help compiel", "brenvale-cli: unknown command \"compiel\"; did you mean \"compile\"?\n" + kCommands},
  };
  // Each argument text is run on its own, with the arguments as a trace label.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const testing::CliResult result = run_cli(c.arguments);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

// With no arguments, standard error must equal what "help" prints on standard output.
TEST(CliCommandLine, NoArgumentsIsAUsageErrorWithTheHelpOnStandardError) {
  const testing::CliResult result = run_cli("");
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, run_cli("help").out);
}

// The bare help text starts with the program's banner, lists each command on its own line indented
// by two spaces, and states the exit codes.
TEST(CliCommandLine, HelpListsTheCommandsOrDescribesOne) {
  const testing::CliResult list = run_cli("help");
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_EQ(list.err, "");
  // rfind with start position 0 can only match at the beginning, so this checks that the output
  // starts with the banner.
  EXPECT_EQ(list.out.rfind("Brenvale 2.001", 0), 0u) << list.out;
  for (const char* command :
       {"texts", "compile", "check", "eds", "firmware", "decode", "simulate", "report", "diff", "remember", "help"}) {
    // Searching for a newline, two spaces, the command and a space matches only a list entry, not
    // the word elsewhere in the text.
    EXPECT_NE(list.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  }
  EXPECT_NE(list.out.find("Exit codes: 0 done, 1 refused or failed"), std::string::npos);
  // --help prints exactly the same text as help.
  EXPECT_EQ(run_cli("--help").out, list.out);

  struct Case {
    const char* command;
    const char* usage;
  };
  // The usage line each "help COMMAND" must contain.
  const Case cases[] = {
      {"compile", "Usage: brenvale-cli compile [OPTIONS] PROJECT_DIR\n"},
      {"check", "Usage: brenvale-cli check [OPTIONS] PROJECT_DIR\n"},
      {"eds", "Usage: brenvale-cli eds [OPTIONS] PROJECT_DIR OUTPUT\n"},
      {"firmware", "Usage: brenvale-cli firmware [OPTIONS] PROJECT_DIR MASTER_SX\n"},
      {"texts", "Usage: brenvale-cli texts [OPTIONS]\n"},
      {"remember", "Usage: brenvale-cli remember [OPTIONS] NAME\n"},
      {"decode", "Usage: brenvale-cli decode [OPTIONS] PATH...\n"},
      {"simulate", "Usage: brenvale-cli simulate [OPTIONS] PROJECT_DIR\n"},
      {"report", "Usage: brenvale-cli report [OPTIONS] PROJECT_DIR\n"},
      {"diff", "Usage: brenvale-cli diff [OPTIONS] OLD NEW\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const testing::CliResult one = run_cli(std::string("help ") + c.command);
    EXPECT_EQ(one.exit_code, 0);
    EXPECT_EQ(one.err, "");
    EXPECT_NE(one.out.find(c.usage), std::string::npos) << one.out;
  }
  // Two commands after help are a usage error with exit code 2.
  const testing::CliResult two = run_cli("help compile check");
  EXPECT_EQ(two.exit_code, 2);
  EXPECT_EQ(two.err, "brenvale-cli help takes one command at most.\n");
}

}  // namespace
}  // namespace brenvale
