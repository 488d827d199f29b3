// Differential test against CPython's plistlib: values of every kind, generated with a fixed
// seed, written by plistlib in both forms; each read by us and written again in both forms,
// which plistlib must read back to the value it wrote (the XML form in whole seconds, a UID as
// the dictionary that form shows). The binary files, whose roots are dictionaries, also go
// through a document's load and save, which must keep every value as plistlib reads it.
#include "TextStream.h"
#include "platform/ChildProcess.h"
#include "plistCodec.h"
#include "plistDict.h"
#include "plistDocument.h"
#include "plist_test_util.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* const kScript = R"PY(
import datetime, math, pickle, plistlib, random, sys

def text(r):
    pool = ['a', 'Z', ' ', '&', '<', '>', '\n', '\r', '\t', '"', "'", ']]>', '&amp;', 'é', '日本', '😀', '\uffff', '\x07', '\x00']
    return ''.join(r.choice(pool) for _ in range(r.randrange(0, 6)))

def value(r, depth):
    kind = r.randrange(11 if depth < 4 else 8)
    if kind == 0: return text(r)
    if kind == 1: return r.choice([0, 1, -1, 255, 256, 65535, 2**31, -2**31, 2**32, 2**63 - 1, -2**63, 2**64 - 1, r.randrange(-2**40, 2**40)])
    if kind == 2: return r.choice([0.0, -0.0, 0.1, 1e300, -1e-300, 2.5, float('inf'), float('-inf'), r.uniform(-1e6, 1e6)])
    if kind == 3: return r.random() < 0.5
    if kind == 4: return bytes(r.randrange(256) for _ in range(r.randrange(0, 40)))
    if kind == 5:
        return datetime.datetime(r.randrange(1900, 2100), r.randrange(1, 13), r.randrange(1, 29), r.randrange(24),
                                 r.randrange(60), r.randrange(60), r.choice([0, 0, 250000, r.randrange(1000000)]))
    if kind == 6: return plistlib.UID(r.choice([0, 5, 255, 256, 2**32 - 1, 2**32, 2**63]))
    if kind == 7: return {'CF$UID': r.randrange(100)}
    if kind in (8, 9):
        keys = [text(r) or 'k' for _ in range(r.randrange(0, 5))] + r.choice([[], ['a', 'A']])
        return {k: value(r, depth + 1) for k in keys}
    return [value(r, depth + 1) for _ in range(r.randrange(0, 5))]

def holds_xml(v):
    if isinstance(v, str): return not any(c in v for c in '\x00\x07\uffff')
    if isinstance(v, plistlib.UID): return False
    if isinstance(v, dict): return all(holds_xml(k) and holds_xml(x) for k, x in v.items())
    if isinstance(v, list): return all(holds_xml(x) for x in v)
    return True

def as_xml_shows(v):
    if isinstance(v, plistlib.UID): return {'CF$UID': v.data}
    if isinstance(v, datetime.datetime): return v.replace(microsecond=0)
    if isinstance(v, dict): return {k: as_xml_shows(x) for k, x in v.items()}
    if isinstance(v, list): return [as_xml_shows(x) for x in v]
    return v

def same(a, b):
    if isinstance(a, float) and isinstance(b, float):
        return (math.isnan(a) and math.isnan(b)) or (a == b and math.copysign(1, a) == math.copysign(1, b))
    if type(a) != type(b): return False
    if isinstance(a, dict): return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list): return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b

mode, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
if mode == 'make':
    r = random.Random(20261213)
    for i in range(count):
        v = {'root': value(r, 0)}
        pickle.dump(v, open(f'{folder}/{i}.pickle', 'wb'))
        open(f'{folder}/{i}.bin', 'wb').write(plistlib.dumps(v, fmt=plistlib.FMT_BINARY, sort_keys=False))
        if holds_xml(v):
            open(f'{folder}/{i}.xml', 'wb').write(plistlib.dumps(v, fmt=plistlib.FMT_XML, sort_keys=False))
elif mode == 'document':
    # The document's binary save of each file against plistlib's reading of the file itself.
    bad = 0
    for i in range(count):
        expected = plistlib.loads(open(f'{folder}/{i}.bin', 'rb').read())
        got = plistlib.loads(open(f'{folder}/{i}.doc.bin', 'rb').read())
        if not same(got, expected):
            bad += 1; print(f'{i}.doc.bin: {expected!r} came back as {got!r}')
    print(f'{bad} differ in {count}')
else:
    bad = compared = 0
    for i in range(count):
        v = pickle.load(open(f'{folder}/{i}.pickle', 'rb'))
        for source in ('bin', 'xml'):
            try: ours = open(f'{folder}/{i}.{source}.ours.bin', 'rb').read()
            except FileNotFoundError: continue
            # What plistlib itself reads from the file it wrote (its XML form writes line ends
            # as LF, and whole seconds).
            expected = plistlib.loads(open(f'{folder}/{i}.{source}', 'rb').read())
            got = plistlib.loads(ours)
            compared += 1
            if not same(got, expected):
                bad += 1; print(f'{i}.{source} binary: {expected!r} came back as {got!r}')
            if holds_xml(v):
                got = plistlib.loads(open(f'{folder}/{i}.{source}.ours.xml', 'rb').read())
                compared += 1
                if not same(got, as_xml_shows(expected)):
                    bad += 1; print(f'{i}.{source} XML: {as_xml_shows(expected)!r} came back as {got!r}')
    print(f'{bad} differ in {compared}')
)PY";

// argv[0] of the script is '-c', so mode, folder and count arrive as sys.argv[1], [2] and [3]; the
// tests check the result's status, output and errors.
platform::RunResult python(const std::string& mode, const fs::path& folder, int count) {
    return platform::runProcess("python3", {"-c", kScript, mode, folder.string(), std::to_string(count)});
}

}  // namespace

// The codec reads every file plistlib wrote and writes it back in binary, and in XML when the tree
// fits. The script then judges all of them in one run.
TEST(PlistlibDifferential, EveryKindBothFormsBothWays) {
    constexpr int kCount = 400;
    testutil::TempDir dir;
    // The folder now holds i.pickle and i.bin for each i, and i.xml only for values that XML can
    // hold.
    const platform::RunResult made = python("make", dir.path(), kCount);
    ASSERT_TRUE(made.status.succeeded()) << made.errors;
    // Counts the files the codec read; this bounds, below, how many comparisons the script must
    // report.
    int read = 0;
    for (int i = 0; i < kCount; ++i) {
        for (const char* source : {"bin", "xml"}) {
            const fs::path file = dir / (std::to_string(i) + "." + source);
            // An XML source is absent when its value held a UID or a character that XML cannot
            // carry.
            if (!fs::exists(file)) continue;
            SCOPED_TRACE(file.string());
            plistDict holder;
            plistcodec::ReadError error;
            // readEither takes either form, so one call serves .bin and .xml. On failure, the
            // fault and the byte offset tell where reading stopped.
            ASSERT_TRUE(plistcodec::readEither(testutil::readFile(file), holder, &error))
                << plistcodec::faultText(error.fault) << " at " << error.offset;
            ++read;
            std::string binary;
            ASSERT_TRUE(plistcodec::writeBinary(holder, binary));
            // Written for every file, so the script finds a .ours.bin for each source it tries.
            testutil::writeFile(file.string() + ".ours.bin", binary);
            // The script opens .ours.xml outside its try for every source whose value passes
            // holds_xml. A file missing there fails the whole run, so xmlUnfitEntry must leave
            // those trees writable.
            if (!plistcodec::xmlUnfitEntry(holder)) {
                LineWriter xml;
                ASSERT_TRUE(plistcodec::writeXml(holder, xml));
                testutil::writeFile(file.string() + ".ours.xml", std::string(xml.str()));
            }
        }
    }
    EXPECT_GT(read, kCount);  // every binary file, and the XML ones
    const platform::RunResult checked = python("check", dir.path(), kCount);
    ASSERT_TRUE(checked.status.succeeded()) << checked.errors;
    // Both of our forms of every file plistlib wrote, but the XML form of a tree XML cannot hold.
    EXPECT_EQ(checked.output.substr(0, 12), "0 differ in ") << checked.output;
    int compared = 0;
    // compared stays 0 if no digits follow, and the check below then fails. Parsing stops at the
    // newline that print adds.
    std::from_chars(checked.output.data() + 12, checked.output.data() + checked.output.size(), compared);
    // With X XML files, read = 400 + X. A value that holds XML has two sources, each checked in
    // XML, so compared = (400 + X) + 2X = 400 + 3X. That exceeds 2 * read - 400 = 400 + 2X only
    // when X > 0, so some XML comparison must have run.
    EXPECT_GT(compared, 2 * read - kCount) << checked.output;
}

// Each binary file is loaded as a document and saved over a copy of itself. plistlib must read
// that copy back as it reads the original.
TEST(PlistlibDifferential, BinaryDocumentSavesWhatPlistlibReads) {
    constexpr int kCount = 200;
    testutil::TempDir dir;
    const platform::RunResult made = python("make", dir.path(), kCount);
    ASSERT_TRUE(made.status.succeeded()) << made.errors;
    for (int i = 0; i < kCount; ++i) {
        const fs::path file = dir / (std::to_string(i) + ".doc.bin");
        SCOPED_TRACE(file.string());
        // The copy is the one saved over, leaving i.bin as plistlib's reference.
        fs::copy_file(dir / (std::to_string(i) + ".bin"), file);
        plist doc(file, testutil::messages());
        ASSERT_FALSE(doc.error) << doc.errorMessage;
        // Every file from 'make' is a binary plist, so the document must report it as one.
        ASSERT_TRUE(doc.isBinary);
        // plistlib.loads detects the form on its own, so the comparison holds whichever form Save
        // writes.
        doc.Save(true);
        ASSERT_FALSE(doc.error) << doc.errorMessage;
    }
    const platform::RunResult checked = python("document", dir.path(), kCount);
    ASSERT_TRUE(checked.status.succeeded()) << checked.errors;
    // print ends its line, so the newline is part of the exact match.
    EXPECT_EQ(checked.output, "0 differ in " + std::to_string(kCount) + "\n");
}
