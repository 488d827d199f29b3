// What a node reaches of its document (`rootClass`): the outcome of its last operation, the
// debug alert, and the match the search found last. Internal to the library: the node's own
// files include this rather than the document, so the tree never depends on how a document is
// loaded or saved. Defined with the document (plistDocument.cpp).
#pragma once

#include <string_view>

class plist;
class plistDict;

namespace plistdetail {

// The document's `error` and `errorMessage` become these (a success clears them).
void setOutcome(plist& document, bool isError, std::string_view message);
// A caution alert with the message while the document's `debug` is on; nothing otherwise.
void showDebugAlert(const plist& document, std::string_view message);
// The subtree is about to be destroyed: a match found inside it is no longer reachable.
void forgetMatchIn(plist& document, const plistDict& subtree);

}  // namespace plistdetail
