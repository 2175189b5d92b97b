#pragma once
// The window's image list: one icon per index, shared by the commands, the
// menu items and the tool-bar buttons. Each comes from the desktop's icon
// theme (freedesktop names) where the theme has it, else from a small image
// the program draws itself, so that a machine without a theme shows them too.
#include <QIcon>
#include <QString>

enum TImageIndex {
    imgNew,
    imgErase,
    imgSaveAs,
    imgSave,
    imgCopyMessage,
    imgSaveSettings,
    imgQuit,
    imgCut,
    imgCopy,
    imgPaste,
    imgSelectAll,
    imgBold,
    imgItalic,
    imgUnderline,
    imgStrikeOut,
    imgBullets,
    imgAlignLeft,
    imgAlignRight,
    imgAlignCenter,
    imgRefresh,
    imgDelete,
    imgExplorer,
    imgRemoveStyles,
    imgInsertMark,
    imgInsertBox,
    imgInsertBoxDefault,
    imgInsertFile,
    imgAppendFile,
    imgInsertPhrase,
    imgSort,
    imgPurge,
    imgRestore,
    imgHelp,
    imgCount
};

// The icon at an index of the image list (a null icon outside it).
QIcon ImageListIcon(int index);
// The freedesktop name looked up in the theme; empty where the program's own
// image always serves (the letters of the French type styles: G, I, S).
QString ImageThemeName(int index);
// The program's own image at an index.
QIcon OwnImage(int index);
