/*
 * Asking Qt whether accessibility is active makes its bridge, with the leak check paused around
 * that call.
 */
#include "AccessibilityBridge.h"

#include <QAccessible>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace orvane {

void StartAccessibilityBridge() {
#if defined(__SANITIZE_ADDRESS__)
    const __lsan::ScopedDisabler qtsOwn;
#endif
    // The answer is ignored; only the bridge this call makes matters.
    QAccessible::isActive();
}

} // namespace orvane
