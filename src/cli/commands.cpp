/*
 * Builds the brenvale-cli command line. add_commands registers each subcommand with CLI11 and
 * pairs it with the function that runs it, bound to one AllOptions that the parser fills. run_cli
 * first inspects the first word that is not an option itself, answering help and unknown commands
 * before any parsing. It then parses, honours --version and runs the single subcommand that was
 * parsed. Usage errors exit 2; otherwise the exit code is whatever the command returns.
 */
#include "cli/commands.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/check_command.h"
#include "cli/compile_command.h"
#include "cli/decode_command.h"
#include "cli/diff_command.h"
#include "cli/eds_command.h"
#include "cli/firmware_command.h"
#include "cli/import_dbc_command.h"
#include "cli/nearest_command.h"
#include "cli/remember_command.h"
#include "cli/report_command.h"
#include "cli/simulate_command.h"
#include "cli/texts_command.h"
#include "project/table_registry.h"
#include "state/product.h"

namespace brenvale::cli {

namespace {

// The options of every subcommand; only the chosen one is filled and run.
struct AllOptions {
  TextsOptions texts;
  CompileOptions compile;
  CheckOptions check;
  EdsOptions eds;
  FirmwareOptions firmware;
  RememberOptions remember;
  DecodeOptions decode;
  SimulateOptions simulate;
  DiffOptions diff;
  ReportOptions report;
  ImportDbcOptions import_dbc;
};

// Shared help text for the quiet flag of the commands whose quiet drops their success summary.
// check has its own text because its quiet drops the "nothing found" line instead.
constexpr const char* kQuiet = "Print no summary on success";

// run reads the options only when it is called, which happens after parsing has filled them.
struct Command {
  CLI::App* sub;
  std::function<int()> run;
};

// Registers every subcommand on app and returns them in registration order, which is also the
// order unknown_command lists them in. The run lambdas capture o by reference, so o must outlive
// the returned vector and the parse that fills it.
std::vector<Command> add_commands(CLI::App& app, AllOptions& o) {
  std::vector<Command> commands;

  // texts has no required argument, so it also parses with no options at all.
  CLI::App* sub = app.add_subcommand("texts", "Print the text catalogue in the language-file format");
  sub->add_option("--app-dir", o.texts.app_dir, "Application folder (default: the executable's folder)");
  sub->add_option("--language", o.texts.language,
                  "Language to load from LANGUAGE; its file must exist (default: English)");
  commands.push_back({sub, [&o] { return run_texts(o.texts); }});

  // required() makes the parse fail when PROJECT_DIR is absent, and run_cli turns that failure
  // into exit 2.
  sub = app.add_subcommand("compile", "Compile a configuration and write its seven files into its bin folder");
  sub->add_option("PROJECT_DIR", o.compile.project_dir, "Configuration folder holding the table files")->required();
  sub->add_flag("-q,--quiet", o.compile.quiet, kQuiet);
  commands.push_back({sub, [&o] { return run_compile(o.compile); }});

  sub = app.add_subcommand("check",
                           "Check a configuration for everything that would stop its compile, EDS or "
                           "update, and warn of colliding PDO COB-IDs");
  sub->add_option("PROJECT_DIR", o.check.project_dir, "Configuration folder holding the table files")->required();
  sub->add_flag("--strict", o.check.strict, "Warnings fail the check as well (exit 1)");
  sub->add_flag("-q,--quiet", o.check.quiet, "Print nothing when nothing is found");
  commands.push_back({sub, [&o] { return run_check(o.check); }});

  sub = app.add_subcommand("eds", "Write the electronic data sheet (EDS) of a configuration");
  sub->add_option("PROJECT_DIR", o.eds.project_dir, "Configuration folder holding the table files")->required();
  sub->add_option("OUTPUT", o.eds.output, "EDS file to write (replaced when it exists)")->required();
  // CLI::IsMember rejects any other value. Leaving --template out keeps template_name empty, so
  // run_eds keeps the template that eds_template_for chose from the folder.
  sub->add_option("--template", o.eds.template_name,
                  std::string("with-port or without-port (default: by the device variant in ") +
                      table_descriptor(Table::kSettings).file + ")")
      ->check(CLI::IsMember({"with-port", "without-port"}));
  sub->add_flag("-q,--quiet", o.eds.quiet, kQuiet);
  commands.push_back({sub, [&o] { return run_eds(o.eds); }});

  sub = app.add_subcommand("firmware",
                           "Merge PROJECT_DIR/bin/bank1.bin and bank2.bin into a master firmware, "
                           "written to PROJECT_DIR/New_<name of MASTER_SX>");
  sub->add_option("PROJECT_DIR", o.firmware.project_dir,
                  "Configuration folder; its bin folder holds bank1.bin and bank2.bin")
      ->required();
  sub->add_option("MASTER_SX", o.firmware.master, "Master firmware (Motorola S-records)")->required();
  sub->add_flag("-q,--quiet", o.firmware.quiet, kQuiet);
  commands.push_back({sub, [&o] { return run_firmware(o.firmware); }});

  sub = app.add_subcommand("decode",
                           "Show what the compiled files of a configuration tell the converter: "
                           "settings and every table, read back from bank.bin or bank1.bin and bank2.bin");
  // PATH collects one or more values into a vector with no upper count here, so run_decode itself
  // refuses more than two.
  sub->add_option("PATH", o.decode.paths,
                  "A configuration folder (its bin folder, in the form its device receives), one configuration "
                  "image (bank.bin), or bank1.bin and bank2.bin")
      ->required();
  sub->add_flag("--json", o.decode.json, "Print JSON for tools instead of text");
  // For a configuration folder, --form picks which compiled files are read. For files given
  // directly, run_decode checks it against the number of files.
  sub->add_option("--form", o.decode.form,
                  "With a configuration folder: image (bank.bin) or banks (bank1.bin and bank2.bin), "
                  "instead of the form its device receives")
      ->check(CLI::IsMember({"image", "banks"}));
  commands.push_back({sub, [&o] { return run_decode(o.decode); }});

  sub = app.add_subcommand("simulate",
                           "Dry run of the converter: run the compiled configuration against recorded "
                           "J1939 and CANopen logs (candump format) and write the frames it would send");
  sub->add_option("PROJECT_DIR", o.simulate.project_dir,
                  "Configuration folder; its bin folder holds the compiled files")
      ->required();
  // Only --j1939 is required; the CANopen log, the output log and all interface names may be left
  // out.
  sub->add_option("--j1939", o.simulate.j1939_log, "The J1939 network's log")->required();
  sub->add_option("--canopen", o.simulate.canopen_log, "The CANopen network's log");
  sub->add_option("-o,--output", o.simulate.output,
                  "Log to write the frames the converter sends to, both networks in time order "
                  "(replaced only when the run completes)");
  sub->add_option("--j1939-if", o.simulate.j1939_if, "Interface of the J1939 lines, for a log of several");
  sub->add_option("--canopen-if", o.simulate.canopen_if, "Interface of the CANopen lines, for a log of several");
  sub->add_option("--j1939-out-if", o.simulate.j1939_out, "Interface name of sent J1939 frames (default j1939)");
  sub->add_option("--canopen-out-if", o.simulate.canopen_out,
                  "Interface name of sent CANopen frames (default canopen)");
  sub->add_option("--form", o.simulate.form,
                  "image (bank.bin) or banks (bank1.bin and bank2.bin), instead of the form its device receives")
      ->check(CLI::IsMember({"image", "banks"}));
  sub->add_flag("--json", o.simulate.json, "Print the summary as JSON on standard output");
  commands.push_back({sub, [&o] { return run_simulate(o.simulate); }});

  sub = app.add_subcommand("report",
                           "Write the configuration record: one HTML file with the identity and "
                           "SHA-256 of the compiled files, the checks, the byte map and every table");
  sub->add_option("PROJECT_DIR", o.report.project_dir, "Configuration folder holding the table files")->required();
  sub->add_option("-o,--output", o.report.output, "HTML file to write (default: PROJECT_DIR/Report.html)");
  sub->add_flag("-q,--quiet", o.report.quiet, kQuiet);
  commands.push_back({sub, [&o] { return run_report(o.report); }});

  sub = app.add_subcommand("diff",
                           "Say what changed between two configurations, by what they make the converter "
                           "do: one line per change; exit 0 same behaviour, 1 different");
  sub->add_option("OLD", o.diff.old_path,
                  "The earlier configuration: a configuration folder, a compiled bin folder or a configuration "
                  "image (bank.bin)")
      ->required();
  sub->add_option("NEW", o.diff.new_path, "The later configuration, in any of the same forms")->required();
  sub->add_flag("--json", o.diff.json, "Print JSON for tools instead of text");
  commands.push_back({sub, [&o] { return run_diff(o.diff); }});

  sub = app.add_subcommand("import-dbc",
                           "Append parameter groups of a J1939 DBC database to the receive and "
                           "transmit frame tables, with their identifier, length and name");
  sub->add_option("PROJECT_DIR", o.import_dbc.project_dir, "Configuration folder holding the table files")->required();
  sub->add_option("FILE", o.import_dbc.dbc_file, "The DBC database")->required();
  // expected(1, -1) lets one --receive take several values in a row, as in --receive A B C,
  // instead of one value per flag.
  sub->add_option("--receive", o.import_dbc.receive,
                  "Groups to receive, each PGN or PGN/SA (decimal or 0x hexadecimal); SA chooses among "
                  "several senders")
      ->expected(1, -1);
  sub->add_option("--transmit", o.import_dbc.transmit, "Groups to transmit (8 bytes at most), each PGN or PGN/SA")
      ->expected(1, -1);
  sub->add_flag("-q,--quiet", o.import_dbc.quiet, kQuiet);
  commands.push_back({sub, [&o] { return run_import_dbc(o.import_dbc); }});

  sub = app.add_subcommand("remember",
                           "Make the configurator open a configuration at its next start "
                           "(the last configuration in Brenvale.xml)");
  sub->add_option("NAME", o.remember.name, "Configuration: a folder under PROJECTS")->required();
  sub->add_option("--app-dir", o.remember.app_dir, "Application folder (default: the executable's folder)");
  sub->add_flag("-q,--quiet", o.remember.quiet, kQuiet);
  commands.push_back({sub, [&o] { return run_remember(o.remember); }});
  return commands;
}

// "help [COMMAND]": the list of commands, or one command's arguments, on standard output.
int run_help(const CLI::App& app, const std::vector<Command>& commands, int argc, char** argv, int at) {
  // at is the index of the word help. With nothing after it, the whole command list goes to
  // standard output with exit 0, since asked-for help is not a usage error. For example,
  // "brenvale-cli help" has argc 2 and at 1, so at + 1 >= argc.
  if (at + 1 >= argc) {
    std::cout << app.help();
    return 0;
  }
  // Any second word after help is a usage error, options included. For example, "help compile
  // --json" has argc 4 and at 1, and 3 < 4.
  if (at + 2 < argc) {
    std::cerr << "brenvale-cli help takes one command at most.\n";
    return 2;
  }
  for (const Command& command : commands) {
    if (command.sub->get_name() == argv[at + 1]) {
      // The program name is passed as the prefix of the command's usage line.
      std::cout << command.sub->help(app.get_name());
      return 0;
    }
  }
  // -1 cannot be confused with a real result, which is always 0 or 2; run_cli then reports the
  // word after help as unknown.
  return -1;  // not a command: the caller says so
}

// The message for a word in the place of the command that names none.
void unknown_command(const std::string& typed, const std::vector<Command>& commands) {
  std::vector<std::string> names;
  for (const Command& command : commands) names.push_back(command.sub->get_name());
  std::string list;
  // Joins the names with ", " in registration order. help is absent from the list, since it is
  // added outside add_commands.
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  std::cerr << "brenvale-cli: unknown command \"" << typed << "\"";
  // When nearest_command finds nothing, the did-you-mean part is left out and only the list of
  // commands follows.
  if (const auto nearest = nearest_command(typed, names)) std::cerr << "; did you mean \"" << *nearest << "\"?";
  std::cerr << "\nThe commands are " << list << "; brenvale-cli help COMMAND describes one.\n";
}

}  // namespace

int run_cli(int argc, char** argv) {
  CLI::App app{std::string("Brenvale ") + kVersion + " - configurator of the " + kProductCode + " " +
               kProductDescription + ", without a display"};
  app.name("brenvale-cli");
  // Allows at most one subcommand, and none at all so that a lone --version still parses.
  app.require_subcommand(0, 1);
  app.footer(
      "brenvale-cli help COMMAND describes a command.\n"
      "Exit codes: 0 done, 1 refused or failed (the reason on standard error), 2 usage error.");
  bool show_version = false;
  app.add_flag("--version", show_version, "Print the version and exit");
  AllOptions options;
  const std::vector<Command> commands = add_commands(app, options);
  // help is registered so that the parser accepts it and the help lists it. It has no Command
  // entry, so it is never run from the loop at the end; the scan below answers it when it is the
  // first word not starting with "-".
  app.add_subcommand("help", "Describe the commands, or the one named: help [COMMAND]");

  // Without arguments there is nothing to do: a usage error, with the help where it belongs.
  if (argc < 2) {
    std::cerr << app.help();
    return 2;
  }
  // The first word that is not an option names the command. Checked here, as the parser would
  // only say that the word and everything after it were not expected.
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Words beginning with "-" are skipped, so "brenvale-cli --version" reaches the parser with no
    // command word.
    if (word.starts_with("-")) continue;
    if (word == "help") {
      const int help = run_help(app, commands, argc, argv, i);
      if (help >= 0) return help;
      // run_help returns -1 only after comparing the word at i + 1 with the commands, so argv[i +
      // 1] exists here.
      unknown_command(argv[i + 1], commands);
      return 2;
    }
    const bool known = std::any_of(commands.begin(), commands.end(),
                                   [&](const Command& command) { return command.sub->get_name() == word; });
    if (!known) {
      unknown_command(word, commands);
      return 2;
    }
    // Only the first word that is not an option is checked; every later word is left to the
    // parser.
    break;
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Usage errors exit 2 so that scripts can tell them from failed work.
    const int code = app.exit(e);
    // app.exit prints CLI11's message and returns its code. A zero code, as for --help, which
    // CLI11 raises as a parse exception, stays 0; every real parse error becomes 2.
    return e.get_exit_code() == 0 ? code : 2;
  }
  // --version takes precedence over any command parsed with it: "brenvale-cli --version check X"
  // prints the version and runs nothing.
  if (show_version) {
    std::cout << kVersion << "\n";
    return 0;
  }
  for (const Command& command : commands) {
    // require_subcommand caps the parsed subcommands at one, so the first parsed one is the only
    // one, and its result becomes the exit code.
    if (command.sub->parsed()) return command.run();
  }
  // Reached when the parse succeeded but chose no command and did not ask for the version, so
  // there is nothing to run.
  std::cerr << app.help();
  return 2;
}

}  // namespace brenvale::cli
