#pragma once
// Side-file figures of causelin-bench: a long recent list at start and close,
// a phrase learned into a long list.
void RunSideFilesBench();
