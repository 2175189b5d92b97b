#pragma once
#include <QString>
bool ForceDir(const QString &path);
bool DeleteToRecycleBin(const QString &path);
