#pragma once
// The program's own drawing of a few of the toolkit's images, over a base
// style: the "»" of a menu bar or tool bar too narrow for its items, white
// on the violet menu bar and dark on the light tool bar, the calendar's
// month arrows, white on its title, and the plain file icon the file list
// shows where the desktop's icon theme has none for RTF files. They are drawn when first shown,
// at the size and pixel density asked, instead of being read from image
// files at start.
class QStyle;

// Takes the base.
QStyle *ProgramStyle(QStyle *base);
