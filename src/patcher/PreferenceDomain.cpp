#include "patcher/PreferenceDomain.h"

#include "model/Bundle.h"
#include "model/ReadCaps.h"
#include "patcher/PatchFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Decimal.h"
#include "plist/plistCodec.h"
#include "plist/plistDict.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <limits>
#include <memory>

namespace fs = std::filesystem;

namespace patcher {

namespace {

using platform::FailureKind;
using platform::Outcome;

constexpr int kMaxAsideNames = 100;
// A linked domain (a set of dotfiles) stays a link: its target is written.
const platform::ReplaceOptions kThroughLink{.throughLink = true};

// A whole domain in memory: the library holds a property list as the one element of a holder.
struct Domain {
    plistDict holder;
    plistDict& root() { return holder.childAt(0); }
};

std::unique_ptr<Domain> emptyDomain() {
    auto domain = std::make_unique<Domain>();
    domain->holder.isArray = true;
    domain->holder.AppendDict();
    return domain;
}

// The domain in `file`; a missing file is an empty domain, anything else must be a property list
// with a dictionary at its root (NotAPropertyList otherwise). A link whose target is missing is
// an empty domain only when the save could create that target.
Outcome<std::unique_ptr<Domain>> load(const fs::path& file, model::ReadFile cap) {
    const Outcome<std::string> bytes = platform::readFile(file, model::readCap(cap));
    if (!bytes && bytes.failure().kind == FailureKind::NotFound) {
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(file, ec))) {
            if (Outcome<> creatable = platform::canReplace(file, kThroughLink); !creatable) return creatable.failure();
        }
        return emptyDomain();
    }
    if (!bytes) return bytes.failure();
    auto domain = std::make_unique<Domain>();
    if (!plistcodec::readEither(*bytes, domain->holder) || domain->holder.childCount() != 1 || domain->root().isArray)
        return platform::failure(FailureKind::NotAPropertyList, file);
    return domain;
}

Outcome<> save(Domain& domain, const fs::path& file) {
    std::string bytes;
    if (!plistcodec::writeBinary(domain.holder, bytes))
        return platform::failure(FailureKind::WriteFailed, file, "the domain holds what the binary form cannot");
    return platform::replaceFile(file, bytes, kThroughLink);
}

// Renames the file to the first free name of its kind; never over another file.
Outcome<> moveAside(const fs::path& file) {
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        std::string aside = file.string() + ".damaged";
        if (n > 1) aside += "-" + platform::decimal(n);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return {};
        if (errno != EEXIST) return platform::systemFailure(FailureKind::WriteFailed, file, errno);
    }
    return platform::systemFailure(FailureKind::WriteFailed, file, EEXIST);
}

bool isContainer(plistDict& root, const std::string& key) {
    const auto kind = root.kindOf(key);
    return kind == plistDict::ValueKind::Dict || kind == plistDict::ValueKind::Array;
}

void set(plistDict& root, const platform::PreferenceWrite& w) {
    const bool* b = std::get_if<bool>(&w.value);
    // A value of another kind under the key (a text, a dictionary...) gives way to this one, as
    // `defaults write` replaces it.
    const auto kind = root.kindOf(w.key);
    if (kind && *kind != (b ? plistDict::ValueKind::Boolean : plistDict::ValueKind::Integer)) root.Remove(w.key);
    if (b)
        root.SetBoolean(w.key, *b);
    else
        root.SetInteger(w.key, std::get<int>(w.value));
}

platform::PreferenceReading reading(plistDict& root, const std::string& key) {
    if (!root.Exists(key)) return {};
    if (const auto b = root.booleanValue(key)) return {true, platform::PreferenceValue(*b)};
    const auto n = root.integerValue(key);
    if (n && *n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max())
        return {true, platform::PreferenceValue(static_cast<int>(*n))};
    return {true, std::nullopt};
}

// An entry as it stands, to tell whether a restore changed it: absent, a container, or the
// type and the text of a value.
std::string state(plistDict& root, const std::string& key) {
    if (!root.Exists(key)) return "-";
    if (isContainer(root, key)) return "container";
    return root.GetType(key) + ":" + root.values.value(key);
}

}  // namespace

PreferenceDomain::PreferenceDomain(fs::path preferencesFolder)
    : folder_([folder = std::move(preferencesFolder)] { return folder; }) {}

PreferenceDomain::PreferenceDomain(platform::SpecialFolders& folders)
    : folder_([&folders] { return folders.preferences(); }) {}

fs::path PreferenceDomain::file() const { return folder_() / model::kPreferenceDomainFile; }

fs::path PreferenceDomain::backup() const { return folder_() / model::kPreferenceBackup; }

Outcome<> PreferenceDomain::write(const std::vector<platform::PreferenceWrite>& values) {
    const fs::path target = file();
    if (target.parent_path().empty()) return platform::failure(FailureKind::NotFound, target);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);  // it always exists on the Mac
    if (ec) return platform::systemFailure(FailureKind::WriteFailed, target.parent_path(), ec.value());
    Outcome<std::unique_ptr<Domain>> domain = load(target, model::ReadFile::PreferenceDomain);
    if (!domain && domain.failure().kind == FailureKind::NotAPropertyList) {
        // Nothing of it can be read; it is kept aside, never destroyed. Through a link, what goes
        // aside is the file it names: the link stays.
        if (Outcome<> moved = moveAside(platform::replacementTarget(target, kThroughLink.throughLink)); !moved)
            return moved;
        domain = emptyDomain();
    }
    if (!domain) return domain.failure();
    for (const platform::PreferenceWrite& w : values) set((*domain)->root(), w);
    return save(**domain, target);
}

Outcome<std::vector<platform::PreferenceReading>> PreferenceDomain::read(const std::vector<std::string>& keys) {
    const fs::path target = file();
    if (target.parent_path().empty()) return platform::failure(FailureKind::NotFound, target);
    Outcome<std::unique_ptr<Domain>> domain = load(target, model::ReadFile::PreferenceDomain);
    if (!domain) return domain.failure();
    std::vector<platform::PreferenceReading> readings;
    for (const std::string& key : keys) readings.push_back(reading((*domain)->root(), key));
    return readings;
}

Outcome<> PreferenceDomain::keepBackup() {
    const fs::path target = file();
    const fs::path kept = backup();
    if (somethingAt(kept)) return {};
    // Through a link, the file it names: a link to a file not made yet is no domain yet.
    const Outcome<mode_t> mode = fileMode(platform::replacementTarget(target, kThroughLink.throughLink));
    if (!mode && mode.failure().kind == FailureKind::NotFound) {
        std::string empty;
        if (!plistcodec::writeBinary(emptyDomain()->holder, empty))
            return platform::failure(FailureKind::Internal, kept);
        return platform::replaceFile(kept, empty, {.mode = 0600});
    }
    // Through a link the user keeps the file elsewhere: the backup is a copy of what it names.
    const Outcome<std::string> bytes = platform::readFile(target, model::readCap(model::ReadFile::PreferenceDomain));
    if (!bytes) return bytes.failure();
    return backupOnce(kept, *bytes, mode ? *mode : 0600);
}

Outcome<> PreferenceDomain::canWrite() {
    const fs::path target = file();
    if (target.parent_path().empty()) return platform::failure(FailureKind::NotFound, target);
    std::error_code ec;
    if (!fs::exists(target.parent_path(), ec)) {
        fs::path above = target.parent_path();
        while (above.has_relative_path() && !fs::exists(above, ec)) above = above.parent_path();
        if (::access(above.c_str(), W_OK | X_OK) != 0)
            return platform::systemFailure(FailureKind::WriteFailed, target.parent_path(), errno);
        return {};
    }
    if (Outcome<> file = platform::canReplace(target, kThroughLink); !file) return file;
    if (somethingAt(backup())) return {};
    return platform::canReplace(backup());
}

Outcome<int> PreferenceDomain::restoreBackup(const std::vector<std::string>& keys) {
    const fs::path target = file();
    if (target.parent_path().empty()) return platform::failure(FailureKind::NotFound, target);
    std::unique_ptr<Domain> earlier;
    if (const fs::path backupFile = backup(); somethingAt(backupFile)) {
        Outcome<std::unique_ptr<Domain>> kept = load(backupFile, model::ReadFile::PreferenceBackup);
        if (!kept) return kept.failure();
        earlier = std::move(*kept);
    }
    Outcome<std::unique_ptr<Domain>> domain = load(target, model::ReadFile::PreferenceDomain);
    // Nothing of ours can be read out of a file that is no property list: it stays as it is.
    if (!domain && domain.failure().kind == FailureKind::NotAPropertyList && !earlier) return 0;
    if (!domain) return domain.failure();
    plistDict& root = (*domain)->root();
    int changed = 0;
    for (const std::string& key : keys) {
        const std::string before = state(root, key);
        root.Remove(key);
        if (earlier && earlier->root().Exists(key)) earlier->root().Copy(key, &root);
        changed += state(root, key) != before;
    }
    if (changed > 0) {
        if (Outcome<> saved = save(**domain, target); !saved) return saved.failure();
    }
    return changed;
}

}  // namespace patcher
