// The program's arguments, read before any Qt application object sees them (Qt's own options
// are not taken). No argument at all opens the window.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace cli {

enum class Command { Window, Preview, Apply, Restore, Help, Version };

struct Invocation {
    Command command = Command::Window;
    std::optional<std::filesystem::path> bundle;
    std::vector<std::string> languages;  // as given, in order
    bool allLanguages = false;
    std::optional<std::filesystem::path> settings;
    bool yes = false;
};

// An argument the program cannot take: what was wrong, for the usage message (exit 2).
struct UsageError {
    std::string message;
};

// `args` without the program's name.
std::variant<Invocation, UsageError> parse(const std::vector<std::string>& args);

}  // namespace cli
