// The program's administrator step, alone, for the test through the real pkexec: run as a normal
// user, it hands one language folder over with the real launcher and prints how that ended.
//   pkexec_grant_drive HELPER LOCALIZABLE_STRINGS [--wait-for-go]
// Prints "ok", or "<failure kind> <item>" and then the reason on the following lines. Exits 0
// for ok, 1 for a failure, 2 for a wrong call. With --wait-for-go it first waits for a line on
// its input, so that an authentication agent can register for it before pkexec runs.
#include "patcher/PermissionStep.h"
#include "platform/PkexecLauncher.h"
#include "plistConverter.h"
#include "support/Outcomes.h"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>

namespace {

// The step writes no preference; anything that tries fails.
class NoPreferences : public platform::PreferenceWriter {
public:
    platform::Outcome<> write(const std::vector<platform::PreferenceWrite>&) override { return refused("write"); }
    platform::Outcome<std::vector<platform::PreferenceReading>> read(const std::vector<std::string>&) override {
        return refused("read");
    }
    platform::Outcome<> keepBackup() override { return refused("backup"); }
    platform::Outcome<int> restoreBackup(const std::vector<std::string>&) override { return refused("restore"); }
    platform::Outcome<> canWrite() override { return refused("trial"); }

private:
    static platform::Failure refused(const std::string& what) {
        return platform::failure(platform::FailureKind::Internal, what, "no preferences here");
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bool waitForGo = argc == 4 && std::string(argv[3]) == "--wait-for-go";
    if (argc != 3 && !waitForGo) {
        std::cerr << "usage: pkexec_grant_drive HELPER LOCALIZABLE_STRINGS [--wait-for-go]\n";
        return 2;
    }
    if (waitForGo) {
        std::string go;
        std::getline(std::cin, go);
    }
    // Bounded, so that a test whose agent never answers cannot hang.
    platform::PkexecLauncher launcher("/usr/bin/pkexec", true, std::chrono::seconds(60));
    NoPreferences preferences;
    plistConverter converter;
    const patcher::PatchServices services{preferences, launcher, converter, argv[1], {}, ::getuid(), false, {}};
    const platform::Outcome<> done = patcher::handFoldersOver(argv[2], services);
    if (done) {
        std::cout << "ok\n";
        return 0;
    }
    std::cout << testutil::kindName(done.failure().kind) << " " << done.failure().item.string() << "\n"
              << done.failure().reason << "\n";
    return 1;
}
