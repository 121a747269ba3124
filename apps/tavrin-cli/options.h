// tavrin-cli's one reader of command lines. Each command declares its options
// in a small table (a name, whether it takes a value, whether it may be given
// again); the reader gives back what was given, or the text of the mistake
// as the tool prints it.
//
// The line is read in two steps. The tool's own line: --data-folder anywhere,
// the command's name, and the options of a command read in place (check,
// dump, restore, help; their --help too). A command that reads its own
// arguments (today, export, ics, set) is given everything after its name but
// --data-folder, and reads it with ParseOptions; set's --help is still taken
// on the tool's line wherever it stands.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::cli {

enum class OptionKind {
  Flag,    // given or not
  Value,   // one value: "--name VALUE" or "--name=VALUE"
  Values,  // a value each time it is given, all kept
};

struct Option {
  std::string_view name;  // "--to"
  OptionKind kind = OptionKind::Value;
  std::string_view alias = {};  // "-h" for --help
  bool emptyAllowed = false;    // "--am=" is a value of its own, not a missing one
};

// How a table's options are read and its mistakes told.
struct OptionStyle {
  std::string_view missing;  // "--x needs ..." : "a folder", "a value"
  bool dashIsOption;         // "-" alone is an unknown option, not an argument
  bool namesBeforeEquals;    // "--x=v" is --x for a flag too ("--x takes no value") and an unknown one is named --x
  bool twiceRefused;         // an option of one value given twice is refused
  bool ownHelp;              // an unknown option points at "tavrin-cli COMMAND --help", not at the tool's help
};

// The tool's line, check, dump, restore and help.
inline constexpr OptionStyle kLineStyle{"a folder", false, false, false, false};
// today, export and ics.
inline constexpr OptionStyle kPublishStyle{"a value", true, false, false, true};
// set.
inline constexpr OptionStyle kSetStyle{"a value", false, true, true, true};

struct OptionTable {
  std::string_view command;  // empty for the tool itself
  std::span<const Option> options;
  OptionStyle style;
  bool positionals = false;  // arguments that are no option are kept (else: "COMMAND takes no argument X")
};

// What was given, by option name (an alias is stored under its option's name).
class Parsed {
 public:
  bool Has(std::string_view name) const { return values_.find(name) != values_.end(); }
  // The value given last; nullopt when the option was not given.
  std::optional<std::string> Last(std::string_view name) const;
  // Every value, in the order given.
  std::vector<std::string> All(std::string_view name) const;
  void Add(std::string_view name, std::string value) { values_[std::string(name)].push_back(std::move(value)); }

  std::vector<std::string> positional;

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
};

// Reads a command's own arguments with its table into `into`; the text of
// the first mistake, or empty.
std::string ParseOptions(const OptionTable& table, const std::vector<std::string>& args, Parsed& into);

// A command as the tool's line reads it.
struct LineCommand {
  std::string_view name;
  const OptionTable* options;  // read in place on the tool's line
  bool readsOwn = false;       // what is not one of `options` is left to the command, in `rest`
};

struct ToolLine {
  const LineCommand* command = nullptr;  // none given
  Parsed options;                        // --data-folder, --help and the command's options read in place
  std::vector<std::string> rest;         // for a command that reads its own
};

// Reads the tool's line: `tool` holds the options read anywhere on it
// (--data-folder), `beforeCommand` those before the command's name (--help);
// `find` names a command, or nullptr. The text of the first mistake, or empty.
std::string ParseToolLine(const OptionTable& tool, const OptionTable& beforeCommand,
                          const std::function<const LineCommand*(std::string_view)>& find,
                          const std::vector<std::string>& args, ToolLine& into);

}  // namespace tavrin::cli
