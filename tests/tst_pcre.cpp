// The PCRE2 wrapper: line breaks, word boundaries, letter case, UTF-16
// offsets, replacement and the engine's error texts.
#include "lib/Pcre.h"
#include "platform/Errors.h"

#include <QtTest>

// Tests for the Pcre wrapper: matching with groups and UTF-16 offsets, compile errors, the match
// limit and literal replacement.
class TestPcre : public QObject {
    Q_OBJECT

private slots:
    void match_data();
    void match();
    void compileError_data();
    void compileError();
    void runawayMatchRaises();
    void replaceAll_data();
    void replaceAll();
};

// Each row: pattern, subject, whether it matches, group 1 and its UTF-16 offset.
void TestPcre::match_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<QString>("group1");
    QTest::addColumn<int>("start1");

    const QString dot = QStringLiteral("a(.)b");
    QTest::newRow("dot matches a blank") << dot << "a b" << true << " " << 1;
    // Each break is up to two UTF-16 units plus a terminator; the dot must reject all eight of
    // them, CR LF included.
    const struct { const char *name; char16_t brk[3]; } breaks[] = {
        {"CR", u"\r"}, {"LF", u"\n"}, {"CR LF", u"\r\n"}, {"VT", u"\v"}, {"FF", u"\f"},
        {"NEL", u"\u0085"}, {"LS", u"\u2028"}, {"PS", u"\u2029"},
    };
    for (const auto &b : breaks)
        QTest::addRow("dot never matches %s", b.name) << dot << "a" + QString::fromUtf16(b.brk) + "b" << false << "" << -1;

    QTest::newRow("case-sensitive") << "(abc)" << "ABC" << false << "" << -1;
    // The leftmost match is taken and .+ runs as far as it can, up to the last ] before the CR LF:
    // group "a] et [b" at offset 3.
    QTest::newRow("leftmost, greedy, within one line")
        << "\\[(.+)\\]" << "x [a] et [b]\r\n[c]" << true << "a] et [b" << 3;
    // é is not a word character, so the first boundary is before "a" at offset 2.
    QTest::newRow("word boundary before an ASCII letter") << "\\b(.+)!" << "é-a!" << true << "a" << 2;
    // The boundary falls between É and t at offset 1, and the group takes "té" up to the "!".
    QTest::newRow("accented letter is no word character") << "\\b(.+)!" << "Été!" << true << "té" << 1;
    // ç is skipped by \w, so the first run of word characters is "a" at offset 1.
    QTest::newRow("\\w is ASCII only") << "(\\w+)" << "ça va" << true << "a" << 1;
    // The emoji takes two UTF-16 units and CR LF two more, so x is at offset 4.
    QTest::newRow("offset after a surrogate pair") << "(x)" << "😀\r\nx" << true << "x" << 4;
    QTest::newRow("group text outside the basic plane") << "\\[(.+)\\]" << "[😀é]" << true << "😀é" << 1;
    // A lone surrogate in the subject comes back as U+FFFD at offset 0; in the pattern it matches
    // a U+FFFD in the subject.
    QTest::newRow("lone surrogate in the subject") << "(.)x" << QString(QChar(0xD800)) + "x" << true << "\uFFFD" << 0;
    QTest::newRow("lone surrogate in the pattern") << QString(QChar(0xDC00)) + "(x)" << "\uFFFDx" << true << "x" << 1;
    // An unset group gives empty text and start -1, the same as a failed match.
    QTest::newRow("unset group") << "(a)?b" << "b" << true << "" << -1;
    QTest::newRow("empty subject") << "(x*)" << "" << true << "" << 0;
    // 200000 repetitions: the match must still succeed, with group 1 holding the last "a" at
    // offset 199999.
    QTest::newRow("deeper than the machine code's stack")
        << "(?:(a)|b)*$" << QString(200000, QLatin1Char('a')) << true << "a" << 199999;
}

void TestPcre::match()
{
    QFETCH(QString, pattern);
    QFETCH(QString, subject);
    QFETCH(bool, matched);
    QFETCH(QString, group1);
    QFETCH(int, start1);

    const PcreMatch m = Pcre(pattern).match(subject);
    QCOMPARE(m.matched(), matched);
    QCOMPARE(m.group(1), group1);
    QCOMPARE(m.start(1), start1);
}

void TestPcre::compileError_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("message");

    // Offset 18 is the end of this 18-character pattern, where the class is still open.
    QTest::newRow("unterminated class") << "\\b(.+)\\[a] et [b\\]" << "missing terminating ] for character class at offset 18";
    QTest::newRow("unclosed parenthesis") << "a(b" << "missing closing parenthesis at offset 3";
    QTest::newRow("unmatched parenthesis") << "a)b" << "unmatched closing parenthesis at offset 1";
    QTest::newRow("nothing to repeat") << "*a" << "quantifier does not follow a repeatable item at offset 0";
    QTest::newRow("trailing backslash") << "a\\" << "\\ at end of pattern at offset 2";
    // é takes two UTF-8 bytes and ( one, so the end of the pattern is offset 3, not 2.
    QTest::newRow("offset counts UTF-8 bytes") << "é(" << "missing closing parenthesis at offset 3";
}

void TestPcre::compileError()
{
    QFETCH(QString, pattern);
    QFETCH(QString, message);

    // A constructor that throws EError is the expected path; reaching QFAIL means the pattern
    // compiled.
    try {
        Pcre p(pattern);
        QFAIL("the pattern compiled");
    } catch (const EError &e) {
        QCOMPARE(e.Message(), message);
    }
}

void TestPcre::runawayMatchRaises()
{
    // Nested quantifiers against 40 a's and a b make the backtracking explode; the engine must
    // give up with an EError.
    const Pcre nested(QStringLiteral("(a+)+$"));
    try {
        nested.match(QString(40, QLatin1Char('a')) + QLatin1Char('b'));
        QFAIL("the match ran to its end");
    } catch (const EError &e) {
        QCOMPARE(e.Message(), QStringLiteral("match limit exceeded"));
    }
}

void TestPcre::replaceAll_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");

    QTest::newRow("removes every match") << "[.:]" << "a.b:c." << "" << "abc";
    QTest::newRow("no match") << "x" << "abc" << "-" << "abc";
    // $1 and the backslash are copied as they are, not expanded.
    QTest::newRow("replacement is literal") << "(b)" << "abc" << "$1\\" << "a$1\\c";
    // x* matches empty before a, before b and at the end, giving three replacements.
    QTest::newRow("empty matches") << "x*" << "ab" << "-" << "-a-b-";
    QTest::newRow("result longer than the subject") << "a" << QString(100, 'a') << "bcd" << QString("bcd").repeated(100);
    // É does not match é, so the comparison keeps case; the emoji after the match is left intact.
    QTest::newRow("non-ASCII around matches, case kept") << "é" << "Été é😀" << "e" << "Éte e😀";
}

void TestPcre::replaceAll()
{
    QFETCH(QString, pattern);
    QFETCH(QString, subject);
    QFETCH(QString, replacement);
    QFETCH(QString, result);

    QCOMPARE(Pcre(pattern).replaceAll(subject, replacement), result);
}

QTEST_MAIN(TestPcre)
#include "tst_pcre.moc"
