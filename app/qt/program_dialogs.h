#pragma once
// Adds the program's dialogs and panes to the tables the application and the main frame make
// them from at start-up. Runs once, before the application starts.

namespace hmp::app {

void RegisterProgramDialogs();

}  // namespace hmp::app
