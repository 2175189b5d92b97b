#pragma once
// The program's own drawing of a few of the toolkit's images, over a base
// style: the "»" of a menu bar or tool bar too narrow for its items, white
// on the violet menu bar and dark on the light tool bar, and the calendar's
// month arrows, white on its violet title. They are drawn when first shown,
// at the size and pixel density asked, instead of being read from image
// files at start.
class QStyle;

// Takes the base.
QStyle *ProgramStyle(QStyle *base);
