// Templates as office suites, word processors, converters and mail programs
// write them (tests/data/rtf/real, made by tools/make-real-templates.sh):
// what the editor holds of each, and that a save read back holds the same.
#include "platform/RichEdit.h"
#include "platform/rtf/CharKinds.h"
#include "platform/rtf/Codec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

namespace {

// Folder of the real templates; CAUSELIN_TEST_DATA has to expand to a string literal, since the
// compiler joins it to the literal that follows.
const QString kReal = QStringLiteral(CAUSELIN_TEST_DATA "/rtf/real");

QByteArray readFile(const QString &name)
{
    // A missing or unreadable file gives an empty array, not a failure, and the tests then load
    // that empty input.
    QFile f(kReal + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString shortHash(const QByteArray &bytes)
{
    // Only the first 8 hex digits of the SHA-1 (32 bits) are kept: enough to tell stored RTF apart
    // in a description line while keeping the line short. An absent property and an empty one both
    // convert to an empty array, so they print the same hash.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(8));
}

// What a reader of the document sees and what it keeps, paragraph by
// paragraph: the text with its objects, and every attribute of every run.
QStringList describe(const QTextDocument *doc)
{
    QStringList out;
    // begin() and next() visit every block in document order, including the paragraphs inside
    // table cells, so each cell paragraph gets a line too.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // Paragraph attributes come first: alignment flags as an int, line height and its type,
        // page-break policy, and a hash of the RTF the codec kept on the paragraph. A save that
        // loses any of these changes the line.
        QString line = QStringLiteral("align%1 lh%2/%3 pb%4 kept%5")
                           .arg(int(bf.alignment()))
                           .arg(bf.lineHeight())
                           .arg(bf.lineHeightType())
                           .arg(int(bf.pageBreakPolicy()))
                           .arg(shortHash(bf.property(Rtf::kParaKeptProperty).toByteArray()));
        // For a list item, the list's style, its indent and the marker text QTextList gives this
        // item, so a renumbered or restyled item shows.
        if (QTextList *list = b.textList())
            line += QStringLiteral(" list%1/%2#%3").arg(int(list->format().style())).arg(list->format().indent())
                        .arg(list->itemText(b));
        // A cursor at the block's start reports the innermost table around it; row, column and
        // spans catch a merged cell that reads back with other spans.
        QTextCursor at(b);
        if (QTextTable *table = at.currentTable()) {
            const QTextTableCell cell = table->cellAt(at);
            line += QStringLiteral(" cell%1,%2/%3x%4").arg(cell.row()).arg(cell.column()).arg(cell.rowSpan())
                        .arg(cell.columnSpan());
        }
        // There is one entry per fragment, that is, per run of one character format, so runs that
        // split or merge on the way back change the line even when the text is the same.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            // %4 and %5 sit side by side: a bold italic run gives "bi" and a plain one leaves
            // nothing between the slashes. Only the first font family counts.
            QString attrs = QStringLiteral("%1/%2/%3/%4%5/u%6/s%7/v%8/c%9")
                                .arg(c.fontFamilies().toStringList().value(0))
                                .arg(c.fontPointSize())
                                .arg(c.foreground().color().name())
                                .arg(c.fontWeight() >= QFont::Bold ? "b" : "")
                                .arg(c.fontItalic() ? "i" : "")
                                .arg(int(Rtf::UnderlineKindOf(c)))
                                .arg(c.fontStrikeOut())
                                .arg(int(c.verticalAlignment()))
                                .arg(int(c.fontCapitalization()));
            // Optional attributes are added only when set, so common runs keep a short string.
            if (c.background().style() != Qt::NoBrush)
                attrs += " bg" + c.background().color().name();
            if (c.baselineOffset() != 0)
                attrs += QStringLiteral(" raise%1").arg(c.baselineOffset());
            if (c.isAnchor())
                attrs += " link " + c.anchorHref();
            if (c.hasProperty(Rtf::kFieldRtfProperty))
                attrs += " field " + shortHash(c.property(Rtf::kFieldRtfProperty).toByteArray());
            QString text = f.text();
            // An object whose RTF is kept but not shown prints the hash of that RTF and the text
            // stored to show for it. A picture prints its width and height, since its fragment
            // text is only the object replacement character.
            if (Rtf::IsKeptObject(c))
                text = QStringLiteral("[kept %1 %2]")
                           .arg(shortHash(c.property(Rtf::kKeptRtfProperty).toByteArray()),
                                c.stringProperty(Rtf::kKeptShownProperty));
            else if (c.isImageFormat())
                text = QStringLiteral("[picture %1x%2]").arg(c.toImageFormat().width()).arg(c.toImageFormat().height());
            line += " <" + attrs + ">" + text;
        }
        out << line;
    }
    return out;
}

// Counts of what the editor holds of a template.
struct Holdings {
    // Distinct link targets in order of first appearance; the test compares the list with order.
    QStringList links;
    // Each counter adds one per fragment that has the property, except fields and tableCells.
    int hidden = 0, footnotes = 0, fields = 0, highlighted = 0, raised = 0, capitals = 0, underlineKinds = 0,
        pictures = 0, tableCells = 0;
};

Holdings holdings(const QTextDocument *doc)
{
    Holdings h;
    // Field id of the previous fragment, so a stretch of fragments with one non-zero id counts as
    // one field. It is not reset between blocks, so a field that goes on past a paragraph break
    // still counts once.
    int lastField = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // This counts blocks inside a table, not cells: a cell of two paragraphs counts twice.
        if (QTextCursor(b).currentTable())
            ++h.tableCells;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat c = it.fragment().charFormat();
            if (c.isAnchor() && !h.links.contains(c.anchorHref()))
                h.links << c.anchorHref();
            const QByteArray kept = c.property(Rtf::kKeptRtfProperty).toByteArray();
            // A bool added to an int counts 1 when true. A hidden run is kept RTF that starts with
            // a "\v" group.
            h.hidden += kept.startsWith("{\\v ");
            h.footnotes += kept.contains("\\footnote");
            const int field = c.intProperty(Rtf::kFieldIdProperty);
            h.fields += field != 0 && field != lastField;
            lastField = field;
            h.highlighted += c.background().style() != Qt::NoBrush;
            // Raised covers both a baseline offset and superscript or subscript alignment.
            h.raised += c.baselineOffset() != 0 || c.verticalAlignment() == QTextCharFormat::AlignSuperScript
                || c.verticalAlignment() == QTextCharFormat::AlignSubScript;
            h.capitals += c.fontCapitalization() != QFont::MixedCase;
            // Only kinds ranked above UnderlineSingle count; a plain single underline does not.
            h.underlineKinds += Rtf::UnderlineKindOf(c) > Rtf::UnderlineSingle;
            h.pictures += c.isImageFormat();
        }
    }
    return h;
}

} // namespace

class TestRtfReal : public QObject {
    Q_OBJECT
private slots:
    void saveReadsBackTheSame_data();
    void saveReadsBackTheSame();
    void whatTheEditorHolds_data();
    void whatTheEditorHolds();
};

void TestRtfReal::saveReadsBackTheSame_data()
{
    QTest::addColumn<QString>("file");
    // Sorting by name keeps the rows in the same order from run to run. The size check below makes
    // an empty or missing folder fail instead of passing with no rows.
    const QStringList files = QDir(kReal).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    QVERIFY(files.size() >= 20);
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << f;
}

// Load, save, then load the save. The two loads must read the same text and describe the same
// paragraph by paragraph, and a second save must give the first save's bytes.
void TestRtfReal::saveReadsBackTheSame()
{
    QFETCH(QString, file);
    TRichEdit original;
    original.LoadFromStream(readFile(file));
    const QByteArray saved = original.SaveToStream();
    TRichEdit back;
    back.LoadFromStream(saved);
    QCOMPARE(back.Text(), original.Text());
    const QStringList before = describe(original.document());
    const QStringList after = describe(back.document());
    // Comparing line by line before comparing sizes makes a failure show the first paragraph that
    // differs, rather than only two lengths.
    for (int i = 0; i < qMin(before.size(), after.size()); ++i)
        QCOMPARE(after.at(i), before.at(i));
    QCOMPARE(after.size(), before.size());
    // Saving what was read back gives the same bytes, so one round is enough to reach a stable
    // form.
    QCOMPARE(back.SaveToStream(), saved);
}

// Each row: a template, the link targets it shows, and how many hidden runs,
// footnotes, runs with a background, raised or lowered runs, runs in
// capitals, runs with a finer underline, pictures and table cells the editor holds.
void TestRtfReal::whatTheEditorHolds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("links");
    // hidden runs, notes, runs with a background, raised, in capitals, with an underline kind, pictures, cells
    QTest::addColumn<QList<int>>("counts");

    // Targets are compared exactly as stored, percent escapes and bracketed markers included.
    QTest::newRow("LibreOffice letter, links and logo")
        << "lo_lettre_lien_logo.rtf"
        << QStringList{QString::fromUtf8("https://www.exemple.fr/suivi?commande=[Numéro%20de%20commande]"),
                       QString::fromUtf8("mailto:service.clients@exemple.fr?subject=Commande%20[Numéro%20de%20commande]")}
        << QList<int>{0, 0, 0, 2, 0, 0, 1, 0};
    QTest::newRow("LibreOffice, link to a bookmark") << "lo_coupure_mots.rtf" << QStringList{"#modalites"}
                                                     << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("LibreOffice from HTML: sup, sub, capitals") << "lo_exposants_html.rtf" << QStringList()
                                                               << QList<int>{0, 0, 1, 5, 4, 0, 0, 0};
    QTest::newRow("LibreOffice footnotes and hidden note") << "lo_note_bas_page.rtf" << QStringList()
                                                           << QList<int>{3, 3, 0, 6, 0, 0, 0, 0};
    QTest::newRow("LibreOffice underlines and highlight") << "lo_soulignements_surlignage.rtf" << QStringList()
                                                          << QList<int>{0, 0, 4, 2, 3, 7, 0, 0};
    QTest::newRow("mail program reply")
        << "mail_reponse_client.rtf"
        << QStringList{QString::fromUtf8("https://suivi.exemple.fr/?ref=[Référence]"), "mailto:sav@exemple.fr"}
        << QList<int>{0, 0, 2, 2, 0, 0, 1, 0};
    // The 12 here, like every cell count, counts table paragraphs the way holdings counts them.
    QTest::newRow("mail program forward") << "mail_transfert_tableau.rtf" << QStringList() << QList<int>{1, 0, 2, 0, 0, 2, 0, 12};
    QTest::newRow("Word acknowledgment") << "word_accuse_reception.rtf" << QStringList{"#formulaire"}
                                         << QList<int>{0, 0, 1, 0, 2, 0, 0, 0};
    QTest::newRow("Word terms") << "word_conditions_numerotees.rtf" << QStringList() << QList<int>{2, 0, 0, 3, 3, 6, 0, 0};
    QTest::newRow("Word letter, links and footnote")
        << "word_lettre_logo_liens.rtf"
        << QStringList{"https://www.exemple.fr/agences/nantes-commerce", "mailto:rendez-vous@exemple.fr", "#conditions"}
        << QList<int>{0, 1, 0, 2, 0, 0, 0, 0};
    QTest::newRow("pandoc links") << "pandoc_faq_liens.rtf"
                                  << QStringList{"https://aide.exemple.fr/abonnement", "https://www.exemple.fr/compte",
                                                 "mailto:reclamations@exemple.fr", "https://www.mediateur-exemple.fr"}
                                  << QList<int>{0, 1, 0, 2, 0, 0, 0, 0};
    QTest::newRow("Word price table") << "word_tableau_prix.rtf" << QStringList() << QList<int>{0, 0, 4, 0, 0, 0, 0, 16};
    QTest::newRow("Word photos, scaled and with alternatives") << "word_photo_jpeg_echelle.rtf" << QStringList()
                                                               << QList<int>{0, 0, 1, 0, 0, 0, 2, 0};
    QTest::newRow("pandoc table and picture") << "pandoc_conditions_tableau.rtf" << QStringList()
                                              << QList<int>{0, 0, 0, 1, 0, 0, 1, 32};
}

void TestRtfReal::whatTheEditorHolds()
{
    QFETCH(QString, file);
    QFETCH(QStringList, links);
    QFETCH(QList<int>, counts);
    TRichEdit e;
    e.LoadFromStream(readFile(file));
    const Holdings h = holdings(e.document());
    // Same targets, in the same order of first appearance.
    QCOMPARE(h.links, links);
    // The fields count is computed but is not among the compared values.
    QCOMPARE((QList<int>{h.hidden, h.footnotes, h.highlighted, h.raised, h.capitals, h.underlineKinds, h.pictures,
                         h.tableCells}),
             counts);
    // Nothing kept unseen is in the plain text.
    QVERIFY(!e.Text().contains(QChar::ObjectReplacementCharacter));
}

QTEST_MAIN(TestRtfReal)
#include "tst_rtf_real.moc"
