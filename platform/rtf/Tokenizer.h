#pragma once
// Cuts RTF data into tokens: group braces, control words with their numeric
// parameter, control symbols, hexadecimal bytes (\'hh), runs of plain text and
// \bin payloads. It knows nothing of what the tokens mean.
#include <QByteArray>

namespace Rtf {

// The value of a hexadecimal digit, -1 for any other character.
int HexValue(char c);

struct Token {
    enum Kind { End, GroupStart, GroupEnd, ControlWord, ControlSymbol, HexByte, Text, Binary };
    Kind kind = End;
    // ControlWord: its name; Text and Binary: the bytes (they point into the data).
    const char *data = nullptr;
    int size = 0;
    bool hasParam = false;
    // ControlWord: the parameter, clamped to the int range; HexByte: the byte;
    // ControlSymbol: the character after the backslash.
    int param = 0;

    bool is(const char *word) const;
};

class Tokenizer {
public:
    explicit Tokenizer(const QByteArray &data);
    Token next();
    // Skips the rest of the group open at this point, its closing brace
    // included, without cutting it into tokens: a picture's megabytes of hex
    // pass at the speed of a memory scan.
    void skipGroup();

private:
    Token readControl();
    Token readText();

    const char *m_pos;
    const char *m_end;
};

} // namespace Rtf
