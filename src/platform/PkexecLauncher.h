// Administrator rights through polkit's pkexec. pkexec gives no sign that the password was
// accepted before the tool runs, so the tool is started by a fixed shell text that first prints
// a marker line and then becomes the tool: the marker means started; the end of the output
// without it means cancelled (status 126) or refused (any other status).
#pragma once

#include "platform/Platform.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PkexecLauncher : public ElevatedLauncher {
public:
    // `pkexec`: the program that asks for the rights. `directWhenRoot`: a process that already
    // runs as root starts the tool itself.
    explicit PkexecLauncher(std::string pkexec = "/usr/bin/pkexec", bool directWhenRoot = true);

    LaunchResult launch(const std::string& tool, const std::vector<std::string>& args,
                        const std::function<void()>& whileWaiting = {}) override;

private:
    std::string pkexec_;
    bool directWhenRoot_;
};

// The line the shell prints once it runs with the rights, before it becomes the tool.
inline constexpr std::string_view kAuthorizedMarker = "velarion-authorized";

// pkexec's arguments: the tool and its arguments travel as argv entries after the fixed text,
// never inside it.
std::vector<std::string> pkexecArguments(const std::string& tool, const std::vector<std::string>& args);

}  // namespace platform
