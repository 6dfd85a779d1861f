#pragma once

namespace sonivex {

// Shows the splash and the main window and runs the event loop; handles --screenshot.
int runGui(int argc, char** argv);

}  // namespace sonivex
