// Feeds arbitrary bytes to the reader (from memory) and to the document (from a file), and
// writes what they made. Binary conversion is stubbed out: libplist is not what is fuzzed here.
#include "TextStream.h"
#include "plistDocument.h"
#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class NoConversion : public platform::PlistConverter {
public:
    bool toXml(const std::filesystem::path&) override { return false; }
    bool toBinary(const std::filesystem::path&) override { return false; }
};

class NoMessages : public platform::MessageBoxes {
public:
    void show(const platform::Alert&) override {}
};

const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("velarion-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The reader on a dictionary and on an array, then the writer and the reader again.
    for (const bool isArray : {false, true}) {
        LineReader in = LineReader::fromMemory(bytes);
        plistDict node;
        node.Load(&in, "root", isArray, nullptr, nullptr, true);
        LineWriter out;
        node.Write(out, 1);
        LineReader again = LineReader::fromMemory(out.str());
        plistDict second;
        second.Load(&again, "root", isArray, nullptr, nullptr, true);
        LineWriter out2;
        second.Write(out2, 0);
    }

    // The document: header lines, the root, a save in place.
    const auto file = scratch() / "input.plist";
    {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    NoConversion conv;
    NoMessages messages;
    {
        plist doc(file, conv, messages);
        doc.root->SetString("fuzz", "x");
        doc.Save(true);
    }
    plist reread(file, conv, messages);
    return 0;
}
