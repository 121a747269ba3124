/*
 * Stores one process-wide navigator pointer and forwards each window's outcome to it.
 */
#include "platform/navigator.h"

namespace tavrin {
namespace {

Navigator* gNavigator = nullptr;

}  // namespace

// Replaces any earlier navigator; the pointer is kept as given and never deleted here.
void InstallNavigator(Navigator* navigator) { gNavigator = navigator; }

void WindowDone(Outcome outcome) {
  if (gNavigator) gNavigator->Done(outcome);
}

}  // namespace tavrin
