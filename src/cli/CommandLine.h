// The program's arguments, read before any Qt application object sees them (Qt's own options
// are not taken). No argument at all opens the window. One row per command word and per option
// holds its name, its value's placeholder and what the help says of it: the parser, the help
// and the man page are all made from these rows.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cli {

enum class Command { Window, Preview, Apply, Restore, Help, Version };

// How the program ends: done; failed (the reason on the error output) or nothing written because
// the user said no; the arguments cannot be taken; stopped by a signal, whose number is added to
// kSignalled as a shell adds it. The help lists them.
enum ExitStatus : int { kDone = 0, kFailed = 1, kUsage = 2, kSignalled = 128 };

struct Invocation {
    Command command = Command::Window;
    std::optional<std::filesystem::path> bundle;
    std::vector<std::string> languages;  // as given, in order
    bool allLanguages = false;
    std::optional<std::filesystem::path> settings;
    bool yes = false;
};

// A command word: "preview", "apply" or "restore". What the help says of it, and the same in
// English for the man page of other locales.
struct CommandWord {
    std::string_view name;
    Command command;
    const char* help;
    const char* english;
};

// An option: its name, the placeholder of its value in the help (empty for an option without
// one), what the help says of it (and the same in English), and what it does to the invocation
// (given its value, empty for an option without one).
struct Option {
    std::string_view name;
    std::string_view value;
    const char* help;
    const char* english;
    void (*take)(Invocation&, std::string);

    bool takesValue() const { return !value.empty(); }
};

std::span<const CommandWord> commandWords();
std::span<const Option> options();

// An argument the program cannot take: what was wrong, for the usage message (exit 2).
struct UsageError {
    std::string message;
};

// `args` without the program's name.
std::variant<Invocation, UsageError> parse(const std::vector<std::string>& args);

}  // namespace cli
