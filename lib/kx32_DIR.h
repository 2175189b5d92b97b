#pragma once
// Folder operations of the message library.
#include <QString>

// True when the folder exists at the end: already there (a link to a folder
// counts) or created with every missing parent. Otherwise shows the plain
// message box "Echec de création du dossier \r\n\r\n" + path and returns false.
bool ForceDir(const QString &path);

// Moves a file to the desktop's trash without asking; the user can restore
// it from there. True when the move succeeded.
bool DeleteToRecycleBin(const QString &path);
