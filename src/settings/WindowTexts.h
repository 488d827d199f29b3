// The settings window's own question, asked before it closes with changes.
#pragma once

#include "platform/Platform.h"

namespace dialogtexts {

// Asked before the window closes with choices that were neither applied nor restored.
platform::ThreeWayQuestion closeWithChanges();

}  // namespace dialogtexts
