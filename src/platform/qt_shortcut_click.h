// Access keys that press their button at once. Qt presses a button for its
// access key (Alt+letter) only after a 100 ms animation, so keys typed right
// after it (Tab, Tab, a letter in a drop-down) are handled before the button
// acts: a choice meant for the days the button selects lands on the days
// selected before. A button given to PressAtOnceOnAccessKey acts within the
// key press itself, so every later key sees what it did.
#pragma once

class QAbstractButton;

namespace tavrin {

void PressAtOnceOnAccessKey(QAbstractButton* button);

}  // namespace tavrin
