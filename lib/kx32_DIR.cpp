/*
 * Creates folders with all missing parents, reporting failure in a message box, and moves files to
 * the desktop trash.
 */
#include "lib/kx32_DIR.h"

#include "lib/kx32_ini.h"
#include "platform/Desktop.h"

#include <QDir>
#include <QFileInfo>

bool ForceDir(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    if (!path.isEmpty() && QDir().mkpath(path))
        return true;
    ShowMessage(QStringLiteral("Echec de création du dossier \r\n\r\n") + path);
    return false;
}

bool DeleteToRecycleBin(const QString &path)
{
    return MoveToTrash(path);
}
