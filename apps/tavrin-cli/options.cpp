#include "options.h"

#include "cli_output.h"

namespace tavrin::cli {
namespace {

// An argument as a table reads it: the option it names (nullptr: none), the
// name as written and the value given after '='.
struct Match {
  const Option* option = nullptr;
  std::string name;
  std::optional<std::string> inlineValue;
};

Match Find(const OptionTable& table, const std::string& arg) {
  Match m;
  m.name = arg;
  if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
    m.name = arg.substr(0, eq);
    m.inlineValue = arg.substr(eq + 1);
  }
  for (const Option& o : table.options) {
    if (m.name != o.name && (o.alias.empty() || m.name != o.alias)) continue;
    // "--flag=x" names the flag only where names are read before '='.
    if (o.kind == OptionKind::Flag && m.inlineValue && !table.style.namesBeforeEquals) break;
    m.option = &o;
    break;
  }
  return m;
}

// Takes the option matched, and its value (from the next argument unless
// given with '='); the text of a mistake, or empty.
std::string Take(const OptionTable& table, const Match& m, const std::vector<std::string>& args, size_t& i,
                 Parsed& into) {
  const Option& o = *m.option;
  const std::string name(o.name);
  if (o.kind == OptionKind::Flag) {
    if (m.inlineValue) return name + " takes no value";
    into.Add(o.name, {});
    return {};
  }
  if (table.style.twiceRefused && o.kind == OptionKind::Value && into.Has(o.name)) return name + " given twice";
  const std::string needs = name + " needs " + std::string(table.style.missing);
  std::string value;
  if (m.inlineValue) {
    value = *m.inlineValue;
  } else {
    if (i + 1 >= args.size()) return needs;
    value = args[++i];
  }
  if (value.empty() && !o.emptyAllowed) return needs;
  into.Add(o.name, std::move(value));
  return {};
}

// The mistake of an argument that names no option of the table: an unknown
// option, or empty for an argument that is no option at all.
std::string Unknown(const OptionTable& table, const Match& m, const std::string& arg) {
  const bool optionLike = table.style.dashIsOption ? arg.starts_with("-") : m.name.size() > 1 && m.name[0] == '-';
  if (!optionLike) return {};
  const std::string command(table.command);
  return "unknown option " + Shown(table.style.namesBeforeEquals ? m.name : arg) +
         (command.empty() ? "" : " for " + command) + " (see tavrin-cli " + (table.style.ownHelp ? command + " " : "") +
         "--help)";
}

}  // namespace

std::optional<std::string> Parsed::Last(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second.back();
}

std::vector<std::string> Parsed::All(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

std::string ParseOptions(const OptionTable& table, const std::vector<std::string>& args, Parsed& into) {
  for (size_t i = 0; i < args.size(); ++i) {
    const Match m = Find(table, args[i]);
    if (m.option) {
      if (std::string error = Take(table, m, args, i, into); !error.empty()) return error;
      continue;
    }
    if (std::string error = Unknown(table, m, args[i]); !error.empty()) return error;
    if (!table.positionals) return std::string(table.command) + " takes no argument " + Shown(m.name);
    into.positional.push_back(args[i]);
  }
  return {};
}

std::string ParseToolLine(const OptionTable& tool, const OptionTable& beforeCommand,
                          const std::function<const LineCommand*(std::string_view)>& find,
                          const std::vector<std::string>& args, ToolLine& into) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (const Match m = Find(tool, arg); m.option) {
      if (std::string error = Take(tool, m, args, i, into.options); !error.empty()) return error;
      continue;
    }
    const OptionTable& table = into.command ? *into.command->options : beforeCommand;
    const Match m = Find(table, arg);
    if (m.option) {
      if (std::string error = Take(table, m, args, i, into.options); !error.empty()) return error;
      continue;
    }
    if (into.command && into.command->readsOwn) {
      into.rest.push_back(arg);
      continue;
    }
    if (std::string error = Unknown(table, m, arg); !error.empty()) return error;
    if (into.command) {
      into.options.positional.push_back(arg);
      continue;
    }
    into.command = find(arg);
    if (!into.command) return "unknown command " + Shown(arg) + " (see tavrin-cli --help)";
  }
  return {};
}

}  // namespace tavrin::cli
