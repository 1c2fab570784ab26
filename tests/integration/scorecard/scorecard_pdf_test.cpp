// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Reads the rendered PDF back with poppler's tools, as a printer driver
// would see it, and checks it against the layout it was drawn from.
#include "scorecard/scorecard_layout.h"
#include "scorecard/scorecard_renderer.h"
#include "test_files.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scorecard;

namespace {

// One word with its left edge and baseline in points, y counted down from the top of the page. The
// PDF and the layout are both turned into this form, which makes them comparable.
struct Word
{
    QString text;
    double x;
    double baseline;
    double size;
};

// Runs a tool and returns its standard output. A tool that is missing, hangs past 30 seconds,
// crashes or exits with an error is recorded as a failure, but the text is still returned, so
// callers must cope with an empty one.
QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

class ScorecardPdf : public ::testing::Test
{
protected:
    QString write(const Game& game)
    {
        const QString path = m_dir.filePath(QStringLiteral("card%1.pdf").arg(++m_count));
        // The counter gives each card of a test its own name, card1.pdf, card2.pdf and so on, so a
        // later one does not overwrite an earlier one.
        writeFile(path, ScorecardRenderer::render(game));
        return path;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

// The ampersand has to come last. The text "&lt;" arrives as "&amp;lt;"; were &amp; replaced
// first, the result would be taken for an escape again and end as "<".
QString unescape(QString text)
{
    return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Poppler's word boxes run from the Courier ascender (629/1000 of the size
// above the baseline) to its descender (157/1000 below).
std::vector<Word> wordsInPdf(const QString& path)
{
    // Captures xMin, yMin, yMax and the text; xMax is matched but not kept. [^<]* can stand for
    // the text because a "<" inside a word arrives escaped.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="[-\d.]+" yMax="([-\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> out;
    const QString xml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const double yMin = m.captured(2).toDouble();
        const double yMax = m.captured(3).toDouble();
        // 0.786 is 0.629 + 0.157, the height of the box for size 1. A box 7.86 points high means
        // size 10, and its baseline lies 1.57 above yMax.
        const double size = (yMax - yMin) / 0.786;
        out.push_back({unescape(m.captured(4)), m.captured(1).toDouble(), yMax - 0.157 * size, size});
    }
    return out;
}

// Splits each run at spaces, as pdftotext reports single words, and works out where each word
// begins.
std::vector<Word> wordsInLayout(const ScorecardLayout& layout)
{
    std::vector<Word> out;
    for (const TextRun& r : layout.runs) {
        const QString text = QString::fromLatin1(r.text);
        qsizetype start = 0;
        while (start < text.size()) {
            qsizetype end = text.indexOf(QLatin1Char(' '), start);
            if (end < 0)
                end = text.size();
            // Two spaces in a row give an empty piece, which is skipped. Every Courier character
            // is 0.6 of the size wide, so in a run at x 10 and size 10 the word starting at
            // character 5 begins at 10 + 5 * 0.6 * 10 = 40.
            if (end > start)
                out.push_back({text.mid(start, end - start), r.x + double(start) * 0.6 * r.size, r.baseline, r.size});
            start = end + 1;
        }
    }
    return out;
}

// Every word of the layout is found in the PDF where the layout put it,
// and the PDF holds no other text.
void expectTextWhereLaidOut(const Game& game, const QString& path)
{
    const std::vector<Word> expected = wordsInLayout(layOutScorecard(game));
    // Guards against a layout that is nearly empty, which a nearly empty PDF would match without
    // proving anything.
    ASSERT_GT(expected.size(), 30u);
    std::vector<Word> actual = wordsInPdf(path);
    EXPECT_EQ(actual.size(), expected.size());
    for (const Word& want : expected) {
        const auto found = std::find_if(actual.begin(), actual.end(), [&](const Word& got) {
            return got.text == want.text && std::abs(got.x - want.x) < 0.01
                && std::abs(got.baseline - want.baseline) < 0.01 && std::abs(got.size - want.size) < 0.01;
        });
        if (found == actual.end()) {
            ADD_FAILURE() << "not in the PDF: \"" << want.text.toStdString() << "\" at x " << want.x << ", baseline "
                          << want.baseline;
            continue;
        }
        // A word found is used up, so a text printed twice at one place needs two entries in the
        // PDF. With the equal counts checked above, this leaves no room for extra words.
        actual.erase(found);
    }
}

TEST_F(ScorecardPdf, OnePageOfTheCardSize)
{
    const QString info = run(QStringLiteral("pdfinfo"), {write(Game::sample())});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("^Pages:\\s+1$"), QRegularExpression::MultilineOption)))
        << info.toStdString();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    // The card is 72 x 200 mm: 72 / 25.4 * 72 = 204.094 points and 200 / 25.4 * 72 = 566.929
    // points.
    EXPECT_NEAR(size.captured(1).toDouble(), 204.0944881889764, 1e-3);
    EXPECT_NEAR(size.captured(2).toDouble(), 566.9291338582677, 1e-3);
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("^Page rot:\\s+0$"), QRegularExpression::MultilineOption)));
}

TEST_F(ScorecardPdf, UsesTheTwoCourierFacesNotEmbeddedInWinAnsi)
{
    const QStringList lines =
        run(QStringLiteral("pdffonts"), {write(Game::sample())}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    QStringList faces;
    // Skips the two heading lines of the pdffonts table, the column names and the dashes below
    // them.
    for (const QString& line : lines.mid(2)) {
        const QStringList cols = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 7) << line.toStdString();
        faces << cols[0];
        // The type "Type 1" holds a space and so fills two columns, which moves the encoding to
        // index 3 and the embedded flag to index 4.
        EXPECT_EQ(cols[1] + QLatin1Char(' ') + cols[2], QStringLiteral("Type 1")) << line.toStdString();
        EXPECT_EQ(cols[3], QStringLiteral("WinAnsi")) << line.toStdString();
        EXPECT_EQ(cols[4], QStringLiteral("no")) << "embedded: " << line.toStdString();
    }
    // Sorted so that the order in which the fonts are listed does not matter.
    faces.sort();
    EXPECT_EQ(faces, (QStringList{QStringLiteral("Courier"), QStringLiteral("Courier-Bold")}));
}

TEST_F(ScorecardPdf, TextStandsWhereTheLayoutPutIt)
{
    const Game sample = Game::sample();
    expectTextWhereLaidOut(sample, write(sample));

    // Latin-1 letters come back as themselves through WinAnsi; the Cyrillic
    // name is drawn as boxes and leaves no text behind.
    Game accented = sample;
    // The ampersand arrives escaped from pdftotext, so this name also depends on unescape().
    accented.player1 = QStringLiteral("Zoë Ørsted & Åsa");
    accented.player2 = QStringLiteral("Дмитрий ß");
    // The expected words come from the layout's own runs, so the tab needs no fixed expectation
    // here: PDF and layout must simply agree.
    accented.writer = QStringLiteral("Renée\tÇelik");
    accented.trackHighCheckout = false;
    expectTextWhereLaidOut(accented, write(accented));
}

TEST_F(ScorecardPdf, SameGameGivesTheSameDocument)
{
    // Compares the whole output of two separate renderings, so a time stamp or a random identifier
    // in the document would make this fail.
    EXPECT_EQ(ScorecardRenderer::render(Game::sample()), ScorecardRenderer::render(Game::sample()));
}

} // namespace
