// The debug dump: the document as its file would be laid out, with a line after every key
// telling whether the search holds a flag for it, and CR after every line, on the clipboard.
// The lines come from the writer's own frames, so the two layouts cannot drift apart.
#include "plistDict.h"
#include "plistDocument.h"

#include "TextStream.h"
#include "platform/Platform.h"

void plistDict::WriteDump(LineWriter& stream, int depth) const { writeEntries(stream, depth, true); }

void plistDict::Dump(platform::Clipboard& clipboard, int depth) const {
    LineWriter w;
    w.setLineEnd('\r');
    WriteDump(w, depth);
    clipboard.setText(clipboard.text() + w.str());
}

// One text handed over once, rather than the clipboard read and set again for every node.
void plist::Dump(platform::Clipboard& clipboard) const {
    LineWriter w;
    w.setLineEnd('\r');
    for (const std::string& h : headers) w.writeLine(h);
    root->WriteDump(w, 1);
    w.writeLine("</dict>");
    w.writeLine("</plist>");
    clipboard.setText(w.str());
}
