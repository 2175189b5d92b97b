#pragma once
// Failures are exceptions carrying the text the user will read.
#include <QString>
#include <exception>
#include <string>

class EError : public std::exception {
public:
    explicit EError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &Message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Raised by failed file reads and writes ("Impossible d'ouvrir le fichier ...").
class EFileError : public EError {
public:
    using EError::EError;
};

// Raised by a write of the settings file that the system refused.
class EIniWriteError : public EError {
public:
    using EError::EError;
};

// Raised by a list read at an index that does not exist.
class EListError : public EError {
public:
    using EError::EError;
};

// Raised by a text that is not a valid integer.
class EConvertError : public EError {
public:
    using EError::EError;
};

// The text of any caught exception, as the user should read it.
inline QString ExceptionMessage(const std::exception &e)
{
    if (auto *err = dynamic_cast<const EError *>(&e))
        return err->Message();
    return QString::fromLocal8Bit(e.what());
}
