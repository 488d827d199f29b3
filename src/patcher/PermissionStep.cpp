#include "patcher/PermissionStep.h"

#include "model/Bundle.h"
#include "patcher/PatchFiles.h"
#include "platform/Decimal.h"
#include "privileged/AuthorizationShell.h"
#include "privileged/GrantProtocol.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using platform::Failure;
using platform::FailureKind;

namespace patcher {
namespace {

constexpr int kPollWaitMs = 50;
// The helper opens and hands over three items; past this it is stuck (a hung file system) and
// the step stops waiting for it.
constexpr std::chrono::seconds kHelperLimit{60};

// The folder as the helper is given it: the links above the bundle resolved, none inside it.
platform::Outcome<fs::path> helperArgument(const fs::path& folder) {
    platform::Outcome<fs::path> argument = resolvedLanguageFolder(folder);
    if (!argument) return argument;
    // Refused here as the helper would refuse it, before anybody is asked for a password.
    if (!grant::isLanguageFolderPath(argument->native()))
        return platform::failure(FailureKind::HelperFailed, folder,
                                 std::string(grant::exitMeaning(static_cast<int>(grant::GrantExit::BadArgument))));
    return argument;
}

Failure launchFailure(const AuthorizationShell& shell, const fs::path& helper) {
    switch (shell.LastOutcome()) {
    case platform::LaunchOutcome::Cancelled: return platform::failure(FailureKind::Cancelled);
    case platform::LaunchOutcome::NotAuthorized:
        return platform::failure(FailureKind::NotAuthorized, {}, shell.LastMessage());
    case platform::LaunchOutcome::NoAgent: return platform::failure(FailureKind::NoAgent, {}, shell.LastMessage());
    case platform::LaunchOutcome::TimedOut: return platform::failure(FailureKind::TimedOut, {}, shell.LastMessage());
    default: return platform::failure(FailureKind::HelperFailed, helper, shell.LastMessage());
    }
}

// Polls the helper's output to its end, at most until `deadline`. False when it did not end.
bool readToEnd(AuthorizationShell& shell, std::string& output, const std::function<void()>& whileWaiting,
               std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        shell.Poll();
        output += shell.ReadAll();
        if (!shell.Live()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        shell.WaitForData(kPollWaitMs);
        if (whileWaiting) whileWaiting();
    }
}

// The first result line that is not "ok", as the failure of its item in the folder the lines
// before it named (the first, when none did). A launcher that hands the output over whole leaves
// the marker line in it; it is no result.
std::optional<Failure> refusedItem(std::string_view output, const std::vector<fs::path>& folders,
                                   const fs::path& helper) {
    fs::path folder = folders.front();
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        const std::string_view line = output.substr(0, end);
        output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
        if (const std::optional<std::size_t> index = grant::parseFolderLine(line); index && *index < folders.size())
            folder = folders[*index];
        const std::optional<grant::Result> result = grant::parseResultLine(line);
        if (!result || result->error == 0) continue;
        fs::path item = helper;
        if (result->item == grant::kFolderItem) item = folder;
        fs::path above = folder;
        for (const char* name : grant::kAboveFolderItems) {
            above = above.parent_path();
            if (result->item == name) item = above;
        }
        if (result->item == model::kTextStylesFile || result->item == model::kLocalizableFile)
            item = folder / result->item;
        return Failure{FailureKind::HelperFailed, item, result->words, result->error};
    }
    return std::nullopt;
}

std::string statusWords(const platform::ExitStatus& status) {
    using End = platform::ExitStatus::End;
    switch (status.end) {
    case End::Exited:
        return "exit status " + platform::decimal(status.code) + ": " + std::string(grant::exitMeaning(status.code));
    case End::Signalled: return "ended by signal " + platform::decimal(status.code);
    case End::TimedOut: return "did not finish";
    case End::NotStarted: break;
    }
    return "its end was not seen";
}

// Each of the three items, looked at without following a link, belongs to `user` now.
platform::Outcome<> handedOver(const fs::path& folder, uid_t user) {
    for (const fs::path& item : {folder, folder / model::kTextStylesFile, folder / model::kLocalizableFile}) {
        struct stat st {};
        if (::lstat(item.c_str(), &st) != 0) {
            const int error = errno;
            return platform::systemFailure(FailureKind::HelperFailed, item, error);
        }
        if (S_ISLNK(st.st_mode)) return platform::systemFailure(FailureKind::HelperFailed, item, ELOOP);
        if (st.st_uid != user)
            return platform::failure(FailureKind::HelperFailed, item,
                                     "still belongs to user " + platform::decimal(st.st_uid));
    }
    return {};
}

}  // namespace

bool nothingToHandOver(const platform::Folder& folder, uid_t user) {
    struct stat st {};
    if (::fstat(folder.fd, &st) != 0 || st.st_uid != user || ::faccessat(folder.fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    for (const char* name : {model::kTextStylesFile, model::kLocalizableFile}) {
        const platform::Outcome<platform::UniqueFd> file = platform::openFileIn(folder.fd, name, folder.path / name);
        if (!file || ::fstat(file->get(), &st) != 0 || st.st_uid != user) return false;
    }
    return true;
}

platform::Outcome<> handFoldersOver(const fs::path& localizableStrings, const PatchServices& services) {
    return handFoldersOver(std::vector<fs::path>{localizableStrings}, services);
}

platform::Outcome<> handFoldersOver(const std::vector<fs::path>& localizableStrings, const PatchServices& services) {
    // Root writes the folders as they are; handing them to root would only take them from their
    // owner.
    if (services.asRoot || localizableStrings.empty()) return {};
    std::vector<fs::path> folders;
    std::vector<std::string> arguments;
    for (const fs::path& strings : localizableStrings) {
        const platform::Outcome<fs::path> folder = helperArgument(strings.parent_path());
        if (!folder) return folder;
        folders.push_back(*folder);
        arguments.push_back(folder->string());
    }
    AuthorizationShell shell(services.launcher);
    shell.Waiting = services.whileWaiting;
    if (!shell.AuthorizeAndExecute(services.grantHelper.string(), arguments))
        return launchFailure(shell, services.grantHelper);

    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + kHelperLimit;
    const bool ended = readToEnd(shell, output, services.whileWaiting, deadline);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const platform::ExitStatus status = ended ? shell.ToolStatus(std::max(left, std::chrono::milliseconds(0)))
                                              : platform::ExitStatus{platform::ExitStatus::End::TimedOut, 0};
    if (!status.succeeded()) {
        if (std::optional<Failure> refused = refusedItem(output, folders, services.grantHelper)) return *refused;
        std::string reason = statusWords(status);
        if (!shell.ErrorOutput().empty()) reason += "\n" + shell.ErrorOutput();
        return platform::failure(FailureKind::HelperFailed, services.grantHelper, reason);
    }
    for (const fs::path& folder : folders)
        if (platform::Outcome<> mine = handedOver(folder, services.user); !mine) return mine;
    return {};
}

}  // namespace patcher
