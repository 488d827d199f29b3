// The debug dump of a node: its entries as its file would lay them out, with a line after every
// key telling whether the search holds a flag for it, and CR after every line, on the clipboard.
// The lines come from the writer's own frames, so the two layouts cannot drift apart; the
// document's dump (plistDocument.cpp) puts its header and closing lines around the root's.
#include "plistDict.h"

#include "TextStream.h"
#include "platform/Platform.h"

void plistDict::WriteDump(LineWriter& stream, int depth) const { writeEntries(stream, depth, true); }

void plistDict::Dump(platform::Clipboard& clipboard, int depth) const {
    LineWriter w;
    w.setLineEnd('\r');
    WriteDump(w, depth);
    clipboard.setText(clipboard.text() + w.str());
}
