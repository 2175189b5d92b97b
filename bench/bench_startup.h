#pragma once
// Start-to-first-paint figures of causelin-bench.
#include <QString>

// The bench runs itself as a child process to time one start.
bool IsStartupChild(int argc, char *argv[]);
int RunStartupChild(int argc, char *argv[]);

// Times starts of the main window with 0, 1,000 and 10,000 templates and of a
// bare Qt window, running `self` (the bench's own executable) as the child.
void RunStartupBench(const QString &self);
