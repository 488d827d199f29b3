// File chores shared by the text-style step and the genre step.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace patcher {

// Whether anything at all (a link, even a dangling one) stands at `path`: a backup that is
// there in any form is never replaced.
bool somethingAt(const std::filesystem::path& path);

// Writes `original` as the backup unless one exists. The backup appears whole or not at all, as
// it is kept for good once it is there.
bool backupOnce(const std::filesystem::path& backup, std::string_view original);

enum class PutBack { Done, NoBackup, Failed };

// Renames `backup` over `file`: one rename, so `file` is either as it was or the backup, and
// the backup is gone. NoBackup, and nothing touched, when there is none.
PutBack putBackupBack(const std::filesystem::path& backup, const std::filesystem::path& file);

// A scratch file beside `file`, removed when this goes out of scope.
class ScratchFile {
public:
    explicit ScratchFile(const std::filesystem::path& beside);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Empty when it could not be created.
    const std::filesystem::path& path() const { return path_; }
    // Replaces its whole content; no flush, as it never outlives the step.
    bool write(std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

}  // namespace patcher
