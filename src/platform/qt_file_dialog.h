// The Qt save dialog behind FileChooser.
#pragma once

namespace tavrin {

void InstallQtFileChooser();

}  // namespace tavrin
