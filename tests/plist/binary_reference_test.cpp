// The binary codec held against the two references, libplist and CPython's plistlib: the binary
// form each makes of a file reads to the same tree as the XML form it makes of it; the binary
// form we write reads back in both to what they read from the source; our own output round-trips
// byte for byte. On every file of the corpus that libplist reads, and on a generated library.
#include "TextStream.h"
#include "platform/ChildProcess.h"
#include "plistCodec.h"
#include "plistDict.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testutil::readFile;
using testutil::writeFile;

namespace {

const fs::path kCorpus = VELARION_CORPUS_DIR;

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using Node = std::unique_ptr<void, PlistFree>;

Node libplistRead(const std::string& bytes) {
    plist_t node = nullptr;
    if (bytes.substr(0, 6) == "bplist")
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
    else
        plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
    return Node(node);
}

std::string libplistXml(const Node& node) {
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_xml(node.get(), &out, &length);
    std::string s = out ? std::string(out, length) : std::string();
    plist_to_xml_free(out);
    return s;
}

std::string libplistBinary(const Node& node) {
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(node.get(), &out, &length);
    std::string s = out ? std::string(out, length) : std::string();
    plist_to_bin_free(out);
    return s;
}

// Our tree of a binary or XML form as text, or "refused".
std::string treeOf(const std::string& bytes) {
    plistDict holder;
    const bool ok = plistcodec::readEither(bytes, holder);
    return ok ? testutil::dumpTree(holder) : "refused";
}

std::string xmlShown(const std::string& bytes) {
    plistDict holder;
    LineWriter out;
    if (!plistcodec::readEither(bytes, holder) || !plistcodec::writeXml(holder, out)) return "refused";
    return std::string(out.str());
}

std::string ourBinary(const std::string& bytes) {
    plistDict holder;
    const bool ok = plistcodec::readEither(bytes, holder);
    std::string out;
    EXPECT_TRUE(ok && plistcodec::writeBinary(holder, out));
    return out;
}

// plistlib: the source's binary and XML forms into two files, and whether a third file (our
// binary form) reads to what the source reads to, a UID taken as the dictionary the XML form
// shows for it. Prints what it did, or why not.
const char* const kPlistlib = R"(
import plistlib, sys
def shown(v):
    if isinstance(v, plistlib.UID): return {'CF$UID': v.data}
    if isinstance(v, dict): return {k: shown(x) for k, x in v.items()}
    if isinstance(v, list): return [shown(x) for x in v]
    return v
src, binOut, xmlOut, ours = sys.argv[1:5]
value = plistlib.loads(open(src, 'rb').read())
open(binOut, 'wb').write(plistlib.dumps(value, fmt=plistlib.FMT_BINARY, sort_keys=False))
try:
    open(xmlOut, 'wb').write(plistlib.dumps(value, fmt=plistlib.FMT_XML, sort_keys=False))
except TypeError:
    print('no XML form')
    sys.exit(0)
if ours != '-':
    print('same' if shown(plistlib.loads(open(ours, 'rb').read())) == shown(value) else 'differ')
else:
    print('written')
)";

std::string plistlib(const fs::path& src, const fs::path& binOut, const fs::path& xmlOut, const std::string& ours) {
    const platform::RunResult r =
        platform::runProcess("python3", {"-c", kPlistlib, src.string(), binOut.string(), xmlOut.string(), ours});
    EXPECT_TRUE(r.status.succeeded()) << r.errors;
    return r.output;
}

// Checks one source file against both references; false when libplist cannot read it.
bool checkAgainstReferences(const fs::path& source) {
    SCOPED_TRACE(source.string());
    const std::string bytes = readFile(source);
    const Node node = libplistRead(bytes);
    if (!node) return false;
    // libplist: its binary form and its XML form read to one tree.
    const std::string libXml = libplistXml(node);
    const std::string libBin = libplistBinary(node);
    const std::string tree = treeOf(libXml);
    EXPECT_NE(tree, "refused") << libXml;
    // As the XML form shows them: a UID read from binary is a dictionary there.
    EXPECT_EQ(xmlShown(libBin), xmlShown(libXml));
    // Ours reads back in libplist as the source did, and again in ours byte for byte.
    const std::string ours = ourBinary(libXml);
    const Node back = libplistRead(ours);
    EXPECT_TRUE(back != nullptr);
    if (back) {
        EXPECT_EQ(libplistXml(back), libXml);
    }
    EXPECT_TRUE(ourBinary(ours) == ours);

    // plistlib, on libplist's XML form of the file (which it can read where the source may use
    // what plistlib refuses).
    testutil::TempDir dir;
    writeFile(dir / "src.plist", libXml);
    writeFile(dir / "ours.bplist", ours);
    const std::string said =
        plistlib(dir / "src.plist", dir / "py.bplist", dir / "py.xml", (dir / "ours.bplist").string());
    if (said.find("no XML form") == std::string::npos) {
        EXPECT_EQ(said, "same\n");
        EXPECT_EQ(treeOf(readFile(dir / "py.bplist")), treeOf(readFile(dir / "py.xml")));
    }
    return true;
}

}  // namespace

TEST(BinaryReference, EveryCorpusFileLibplistReads) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "corpus folder not found: " << kCorpus;
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(kCorpus / "libplist")) {
        if (item.is_regular_file()) files.push_back(item.path());
    }
    std::sort(files.begin(), files.end());
    int checked = 0;
    for (const fs::path& f : files) checked += checkAgainstReferences(f) ? 1 : 0;
    EXPECT_GT(checked, 25);
    // The inputs that once crashed libplist's parsers: ours reads or refuses each, without a
    // crash or a sanitizer report, and what it reads it writes back.
    for (const auto& item : fs::directory_iterator(kCorpus / "libplist" / "fuzz-crashes")) {
        SCOPED_TRACE(item.path().string());
        const std::string bytes = readFile(item.path());
        plistDict holder;
        const bool read = plistcodec::readEither(bytes, holder);
        std::string out;
        if (read) {
            EXPECT_TRUE(plistcodec::writeBinary(holder, out));
        }
    }
}

TEST(BinaryReference, GeneratedLibrary) {
    // A small music library with every kind of value, written as XML by hand.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>Major Version</key>\n\t<integer>1</integer>\n"
        "\t<key>Date</key>\n\t<date>2013-05-07T09:04:03Z</date>\n"
        "\t<key>Tracks</key>\n\t<dict>\n";
    for (int t = 0; t < 40; ++t) {
        const std::string id = std::to_string(1000 + 2 * t);
        xml += "\t\t<key>" + id + "</key>\n\t\t<dict>\n";
        xml += "\t\t\t<key>Track ID</key><integer>" + id + "</integer>\n";
        xml += "\t\t\t<key>Name</key><string>Track " + id + (t % 3 ? " &amp; &lt;Live&gt;" : " 坂本龍一 😀") +
               (t % 5 ? "" : "\nsecond line") + "</string>\n";
        xml += "\t\t\t<key>name</key><string>lower-case twin</string>\n";
        xml += "\t\t\t<key>Kind</key><string>AAC audio file</string>\n";
        xml += "\t\t\t<key>Size</key><integer>" + std::to_string(3000000 + 7919 * t) + "</integer>\n";
        xml += "\t\t\t<key>Offset</key><integer>" + std::to_string(-1 - t * 100000) + "</integer>\n";
        xml += "\t\t\t<key>Huge</key><integer>" + std::to_string(9223372036854775807ull + t) + "</integer>\n";
        xml += "\t\t\t<key>Gain</key><real>" + std::to_string(t) + ".125</real>\n";
        xml += "\t\t\t<key>Date Added</key><date>2012-11-0" + std::to_string(t % 9 + 1) + "T12:34:56Z</date>\n";
        xml += "\t\t\t<key>Artwork</key><data>AAECAwQFBgcICQ" + std::string(t % 2 ? "o=" : "oL") + "</data>\n";
        xml += std::string("\t\t\t<key>Purchased</key>") + (t % 2 ? "<true/>" : "<false/>") + "\n";
        xml += "\t\t\t<key>Tags</key><array><string>a</string><integer>" + std::to_string(t) +
               "</integer><dict/><array/></array>\n";
        xml += "\t\t</dict>\n";
    }
    xml += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
    for (int p = 0; p < 20; ++p) {
        xml += "\t\t<dict><key>Name</key><string>Playlist " + std::to_string(p) +
               "</string><key>Items</key><array><integer>1000</integer><integer>1002</integer></array></dict>\n";
    }
    xml += "\t</array>\n</dict>\n</plist>\n";
    testutil::TempDir dir;
    writeFile(dir / "library.plist", xml);
    ASSERT_TRUE(checkAgainstReferences(dir / "library.plist"));

    // Straight from the source, by plistlib: both its forms read to one tree, and that tree is
    // the one our XML reading of the source gives.
    const std::string said = plistlib(dir / "library.plist", dir / "py.bplist", dir / "py.xml", "-");
    ASSERT_EQ(said, "written\n");
    const std::string tree = treeOf(xml);
    EXPECT_EQ(treeOf(readFile(dir / "py.bplist")), tree);
    EXPECT_EQ(treeOf(readFile(dir / "py.xml")), tree);
}
