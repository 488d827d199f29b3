#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace cli {

namespace {

constexpr std::array<std::pair<std::string_view, Command>, 3> kCommands{{
    {"preview", Command::Preview},
    {"apply", Command::Apply},
    {"restore", Command::Restore},
}};

// An option that takes a value: where the value goes.
using ValueSlot = void (*)(Invocation&, std::string);
struct ValueOption {
    std::string_view name;
    ValueSlot store;
};
constexpr std::array<ValueOption, 3> kValueOptions{{
    {"--bundle", [](Invocation& in, std::string v) { in.bundle = std::filesystem::path(std::move(v)); }},
    {"--language", [](Invocation& in, std::string v) { in.languages.push_back(std::move(v)); }},
    {"--settings", [](Invocation& in, std::string v) { in.settings = std::filesystem::path(std::move(v)); }},
}};

using FlagSlot = void (*)(Invocation&);
struct Flag {
    std::string_view name;
    FlagSlot set;
};
constexpr std::array<Flag, 4> kFlags{{
    {"--all-languages", [](Invocation& in) { in.allLanguages = true; }},
    {"--yes", [](Invocation& in) { in.yes = true; }},
    {"--help", [](Invocation& in) { in.command = Command::Help; }},
    {"--version", [](Invocation& in) { in.command = Command::Version; }},
}};

UsageError error(std::string what, std::string_view argument) { return {what.append(": ").append(argument)}; }

}  // namespace

std::variant<Invocation, UsageError> parse(const std::vector<std::string>& args) {
    Invocation in;
    std::optional<Command> command;
    bool asked = false;  // --help or --version
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (!arg.starts_with("-")) {
            const auto* found =
                std::find_if(kCommands.begin(), kCommands.end(), [&](auto& c) { return c.first == arg; });
            if (found == kCommands.end()) return error("不明なコマンドです", arg);
            if (command) return error("コマンドは一つだけです", arg);
            command = found->second;
            continue;
        }
        // "--name=value" as well as "--name value".
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        if (const auto* value =
                std::find_if(kValueOptions.begin(), kValueOptions.end(), [&](auto& o) { return o.name == name; });
            value != kValueOptions.end()) {
            if (equals != std::string_view::npos) {
                value->store(in, std::string(arg.substr(equals + 1)));
            } else if (i + 1 < args.size()) {
                value->store(in, args[++i]);
            } else {
                return error("値がありません", arg);
            }
            continue;
        }
        const auto* flag = std::find_if(kFlags.begin(), kFlags.end(), [&](auto& f) { return f.name == arg; });
        if (flag == kFlags.end()) return error("不明なオプションです", arg);
        flag->set(in);
        asked = asked || in.command == Command::Help || in.command == Command::Version;
    }
    if (asked) return in;
    if (!command) {
        if (!args.empty()) return error("コマンドがありません", args.front());
        return in;
    }
    in.command = *command;
    if (in.allLanguages && !in.languages.empty()) return UsageError{"--all-languages と --language は一緒に使えません"};
    return in;
}

}  // namespace cli
