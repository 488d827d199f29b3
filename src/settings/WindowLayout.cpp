/*
 * Finds a top control's table row by name, or null when no row has it.
 */
#include "WindowLayout.h"

namespace layout {

const TopControl* findTopControl(std::string_view name) {
    for (const TopControl& c : kTopControls) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

}  // namespace layout
