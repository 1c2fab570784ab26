// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Runs the built print-station executable the way a user would.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// What one run of the executable leaves to check. Both streams are decoded as UTF-8, so tests can
// compare them as text, letters such as Å included.
struct Outcome
{
    int exitCode;
    QString out;
    QString err;
};

// Each test gets its own fixture object and with it an empty temporary directory, which is also
// the working directory of every process started by run(). Relative names in the arguments
// therefore land there, and files() shows everything a command created or left at the top of it.
class RenderCommand : public ::testing::Test
{
protected:
    // Puts the render subcommand before the arguments and hands over to run(). With no stdinBytes
    // the command sees an empty standard input that ends at once.
    Outcome render(const QStringList& args, const QByteArray& stdinBytes = {})
    {
        return run(QStringList{QStringLiteral("render")} + args, stdinBytes);
    }

    // Starts the executable with the arguments as they stand, subcommand included, and blocks
    // until it ends. Environment and working directory must be set before start(), and the output
    // is collected after the process has finished.
    Outcome run(const QStringList& args, const QByteArray& stdinBytes = {})
    {
        QProcess process;
        // No display of any kind: the command must not need one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: a value inherited from the caller, such as offscreen, would
        // hide a command that needs a display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), args);
        process.write(stdinBytes);
        // Ends standard input once the bytes are written. Without this a command reading "-" would
        // wait for more until the limit below runs out.
        process.closeWriteChannel();
        // The limit is 30 seconds. The fatal ASSERT macros need a function returning void, so a
        // timeout is recorded here and the function still returns an Outcome.
        EXPECT_TRUE(process.waitForFinished(30000));
        // The exit code has a meaning only after a normal exit, so a crash is reported on its own.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Creates the file or replaces what it held. A failed ASSERT leaves just this helper, not the
    // calling test. The file is closed when the function returns, so a command started afterwards
    // reads all the bytes.
    void put(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A missing or unreadable file gives the same empty array as an empty file. Tests that must
    // tell these apart also look at files().
    QByteArray contents(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hidden files are listed as well, so a temporary file with a leading dot would not go
    // unnoticed. Folders are not listed.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
};

// Looks at the two ends alone: the header, and the end marker with any trailing line break trimmed
// off. A PDF cut short fails, and so does the empty array that contents() gives for a missing
// file.
bool isPdf(const QByteArray& bytes)
{
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

TEST_F(RenderCommand, WritesThePdfOfTheSampleAFileOrStandardInput)
{
    const QByteArray game = R"({"name": "Semi", "player1": "Åsa", "player2": "Bo", "legs": 5})";
    put(QStringLiteral("game.json"), game);

    // The three sources of a game. The last case also puts -o before the input, so options and
    // input must be accepted in either order.
    const struct
    {
        QStringList args;
        QByteArray stdinBytes;
    } cases[] = {
        {{QStringLiteral("--sample"), QStringLiteral("-o"), QStringLiteral("out.pdf")}, {}},
        {{QStringLiteral("game.json"), QStringLiteral("-o"), QStringLiteral("out.pdf")}, {}},
        {{QStringLiteral("-o"), QStringLiteral("out.pdf"), QStringLiteral("-")}, game},
    };
    // The order of the cases matters: the text check after the loop reads the PDF left by the last
    // one, which was made from the game above and not from the sample.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // Without this a PDF from the case before would satisfy isPdf() even if the command wrote
        // nothing.
        QFile::remove(path(QStringLiteral("out.pdf")));
        const Outcome outcome = render(c.args, c.stdinBytes);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
        EXPECT_TRUE(isPdf(contents(QStringLiteral("out.pdf"))));
    }

    // What was drawn is the game that was given.
    QProcess text;
    // The trailing "-" sends the text to standard output. This process does not run in the
    // temporary directory, so it needs the full path.
    text.start(QStringLiteral("pdftotext"), {path(QStringLiteral("out.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The first text comes from "legs": 5, the second shows that a letter outside ASCII survives
    // the way from JSON to the page.
    EXPECT_TRUE(printed.contains(QStringLiteral("Best of 5 legs"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Åsa"))) << printed.toStdString();
}

TEST_F(RenderCommand, ReplacesAnExistingOutputFile)
{
    // The old bytes are not a PDF, so isPdf() can pass only if they were replaced. The list of
    // files then shows that no temporary file stayed beside the output.
    put(QStringLiteral("out.pdf"), "old");
    EXPECT_EQ(render({QStringLiteral("--sample"), QStringLiteral("-o"), QStringLiteral("out.pdf")}).exitCode, 0);
    EXPECT_TRUE(isPdf(contents(QStringLiteral("out.pdf"))));
    EXPECT_EQ(files(), QStringList{QStringLiteral("out.pdf")});
}

// Bad input: one line on standard error naming the problem, status 2, and
// the file already at the output path is left exactly as it was.
TEST_F(RenderCommand, BadInputLeavesTheOutputAlone)
{
    // The first file breaks off in the middle of an object, the second is valid JSON of the wrong
    // kind, and the last two are objects with a member of the wrong type. typed.json has a numeric
    // "legs" too, yet the message expected is about "name".
    put(QStringLiteral("not-json.json"), "{\"name\": ");
    put(QStringLiteral("array.json"), "[1, 2]");
    put(QStringLiteral("typed.json"), R"({"legs": 3, "name": 12})");
    put(QStringLiteral("flag.json"), R"({"track_180": "yes"})");

    const struct
    {
        QString input;
        // Used when input is "-". The case with a raw NUL gives its length, 13 bytes, because a
        // QByteArray built from a plain C string would stop at the NUL. The \xE9 bytes are Latin-1
        // letters and not valid UTF-8.
        QByteArray stdinBytes;
        // The start of the message after the command's prefix, not the whole of it, so wording
        // that follows, such as a byte position, is left open.
        QString message;
    } cases[] = {
        {QStringLiteral("missing.json"), {}, QStringLiteral("cannot read missing.json: No such file or directory")},
        {QStringLiteral("not-json.json"), {}, QStringLiteral("not-json.json is not valid JSON: ")},
        {QStringLiteral("array.json"), {}, QStringLiteral("array.json holds a JSON array, not an object")},
        {QStringLiteral("typed.json"),
         {},
         QStringLiteral(R"(typed.json is not a game: "name" must be a string or null, got number 12)")},
        {QStringLiteral("flag.json"),
         {},
         QStringLiteral(R"(flag.json is not a game: "track_180" must be true, false or null, got string "yes")")},
        {QStringLiteral("-"), "", QStringLiteral("standard input is not valid JSON: ")},
        {QStringLiteral("-"), "\"text\"", QStringLiteral("standard input holds a JSON string, not an object")},
        // Games that once aborted the command or overflowed its stack.
        {QStringLiteral("-"), R"({"name":"x","legs":1e999})",
         QStringLiteral("standard input is not valid JSON: a number too large to represent")},
        {QStringLiteral("-"), "{\"legs\":" + QByteArray(400, '9') + "}",
         QStringLiteral("standard input is not valid JSON: a number too large to represent")},
        {QStringLiteral("-"), "{\"legs\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}",
         QStringLiteral("standard input is not valid JSON: nested deeper than 256 levels")},
        {QStringLiteral("-"), R"({"name":"\ud800"})",
         QStringLiteral("standard input is not valid JSON: syntax error at byte")},
        {QStringLiteral("-"), QByteArray("{\"name\":\"a\0\"}", 13),
         QStringLiteral("standard input is not valid JSON: syntax error at byte")},
        {QStringLiteral("-"), "{\"name\":\"\xE9t\xE9\"}",
         QStringLiteral("standard input is not valid JSON: syntax error at byte")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // Each input runs twice, once with nothing at the output path and once with a file there.
        // A command that emptied or removed the output before reading its game would fail the
        // second round.
        for (const bool existing : {false, true}) {
            QFile::remove(path(QStringLiteral("out.pdf")));
            if (existing)
                put(QStringLiteral("out.pdf"), "earlier card");
            // Taken after the old file is put in place, so the comparison below catches a new
            // output, a removed one and a leftover temporary file alike.
            const QStringList before = files();

            const Outcome outcome = render({c.input, QStringLiteral("-o"), QStringLiteral("out.pdf")}, c.stdinBytes);
            EXPECT_EQ(outcome.exitCode, 2);
            EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("print-station render: ") + c.message))
                << outcome.err.toStdString();
            // One line break in all, and the text ends with it: together these two checks mean
            // exactly one line.
            EXPECT_EQ(outcome.err.count(QLatin1Char('\n')), 1) << outcome.err.toStdString();
            EXPECT_TRUE(outcome.err.endsWith(QLatin1Char('\n')));
            EXPECT_EQ(files(), before);
            // In the first round the empty array stands for a missing file; the comparison of
            // files() above rules out an empty one.
            EXPECT_EQ(contents(QStringLiteral("out.pdf")), existing ? QByteArray("earlier card") : QByteArray());
        }
    }
}

TEST_F(RenderCommand, LargeAndOddButValidGamesRender)
{
    // These lie just inside the limits that the bad-input cases cross: 200 levels against the 256
    // named there, 1e308 against 1e999 (a double ends near 1.8e308), and a NUL written as an
    // escape against a raw NUL byte. The long name is 1 << 20, that is 1048576, letters.
    const struct
    {
        const char* name;
        QByteArray game;
    } cases[] = {
        {"1 MiB name", "{\"name\":\"" + QByteArray(1 << 20, 'x') + "\"}"},
        {"escaped NUL", R"({"name":"a\u0000b","writer":"w"})"},
        {"legs nested 200 deep", "{\"legs\":" + QByteArray(200, '[') + QByteArray(200, ']') + "}"},
        {"legs a huge real", R"({"legs":1e308})"},
    };
    for (const auto& c : cases) {
        // The trace shows the short name, as the game itself can be a megabyte long.
        SCOPED_TRACE(c.name);
        QFile::remove(path(QStringLiteral("out.pdf")));
        const Outcome outcome = render({QStringLiteral("-"), QStringLiteral("-o"), QStringLiteral("out.pdf")}, c.game);
        // Cut to 300 characters to keep the test log readable however long the error is.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.left(300).toStdString();
        EXPECT_TRUE(isPdf(contents(QStringLiteral("out.pdf"))));
    }
}

// `print` reads its game exactly as `render` does: the same line after the
// command's name and the same status, before any printer is asked.
TEST_F(RenderCommand, PrintReadsGamesLikeRender)
{
    put(QStringLiteral("array.json"), "[1]");
    put(QStringLiteral("typed.json"), R"({"name": 12})");
    put(QStringLiteral("huge.json"), R"({"legs": 1e999})");
    for (const QString& input : {QStringLiteral("missing.json"), QStringLiteral("array.json"),
                                 QStringLiteral("typed.json"), QStringLiteral("huge.json")}) {
        SCOPED_TRACE(input.toStdString());
        const Outcome rendered = render({input, QStringLiteral("-o"), QStringLiteral("out.pdf")});
        // The printer address is on this machine and is not meant to be reached: the game has to
        // be refused first. If the printer were tried before the game was read, the message
        // compared below would differ.
        const Outcome printed = run(
            {QStringLiteral("print"), input, QStringLiteral("--printer"), QStringLiteral("ipp://127.0.0.1:9/none")});
        // Pins the status to 2, so that the comparison on the next line cannot pass with two equal
        // but wrong codes.
        EXPECT_EQ(rendered.exitCode, 2);
        EXPECT_EQ(printed.exitCode, rendered.exitCode);
        // Drops the text up to the first ": " and keeps the rest, later colons included.
        // "print-station render: cannot read missing.json: No such file or directory" becomes
        // "cannot read missing.json: No such file or directory", and the print line must leave the
        // same.
        EXPECT_EQ(printed.err.section(QStringLiteral(": "), 1), rendered.err.section(QStringLiteral(": "), 1));
        EXPECT_TRUE(printed.err.startsWith(QStringLiteral("print-station print: "))) << printed.err.toStdString();
    }
}

TEST_F(RenderCommand, WrongArgumentsPrintTheUsage)
{
    // A real file, so the case naming both --sample and game.json fails for having two games and
    // not for a file that cannot be read.
    put(QStringLiteral("game.json"), "{}");
    const struct
    {
        QStringList args;
        QString message;
    } cases[] = {
        {{}, QStringLiteral("no game given")},
        {{QStringLiteral("--sample")}, QStringLiteral("no output file given")},
        {{QStringLiteral("--sample"), QStringLiteral("-o")}, QStringLiteral("-o needs a file name")},
        {{QStringLiteral("--sample"), QStringLiteral("game.json"), QStringLiteral("-o"), QStringLiteral("out.pdf")},
         QStringLiteral("only one game can be rendered at a time")},
        {{QStringLiteral("--sample"), QStringLiteral("-o"), QStringLiteral("a.pdf"), QStringLiteral("-o"),
          QStringLiteral("b.pdf")},
         QStringLiteral("only one output file can be given")},
        {{QStringLiteral("--sampel"), QStringLiteral("-o"), QStringLiteral("out.pdf")},
         QStringLiteral("unknown option '--sampel'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Outcome outcome = render(c.args);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("print-station render: ") + c.message))
            << outcome.err.toStdString();
        // Searched for anywhere in the text, because the message comes first and the usage after
        // it.
        EXPECT_TRUE(outcome.err.contains(
            QStringLiteral("Usage: print-station render (--sample | GAME.json | -) [-o OUT.pdf] [--png OUT.png]")));
        // The one file put there is still alone, so no case wrote an output, not even those that
        // named one.
        EXPECT_EQ(files(), QStringList{QStringLiteral("game.json")});
    }

    // Help that was asked for is a success: status 0, and the usage on standard output instead of
    // standard error.
    const Outcome help = render({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: print-station render")));
}

TEST_F(RenderCommand, AnUnwritableOutputIsReportedAndNothingIsLeftBehind)
{
    // The folder in the output path does not exist, so the sample is fine and only the writing can
    // fail.
    const Outcome outcome =
        render({QStringLiteral("--sample"), QStringLiteral("-o"), QStringLiteral("no-such-folder/out.pdf")});
    // Status 1 sets a failed write apart from the 2 given for bad input or wrong arguments.
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("print-station render: cannot write no-such-folder/out.pdf: ")))
        << outcome.err.toStdString();
    EXPECT_TRUE(files().isEmpty());
}

// The preview's picture is the card poppler draws from the same PDF, to
// within antialiasing: the same size, and nearly every pixel the same shade.
TEST_F(RenderCommand, ThePictureMatchesTheCardPopplerDrawsFromThePdf)
{
    put("game.json",
        R"({"name":"Se\u00e1n O\u2019Brien \u2013 Final","board":"2","player1":"Se\u00e1n","player2":"Zo\u00eb","legs":"5","track_180":true})");
    // One run makes both files, so the PDF and the picture come from the same game.
    const Outcome made = render({"game.json", "-o", "card.pdf", "--png", "card.png"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QImage ours(path("card.png"));
    ASSERT_FALSE(ours.isNull());
    // About two pixels for each point of a page 204.09 points wide.
    EXPECT_EQ(ours.width(), 408);

    QProcess poppler;
    // With -singlefile the output is named poppler.png, without a page number. Both scales are
    // forced to the size of our picture so that blocks at the same place can be compared.
    poppler.start("pdftoppm",
                  {"-png", "-singlefile", "-scale-to-x", "408", "-scale-to-y", QString::number(ours.height()),
                   path("card.pdf"), path("poppler")});
    ASSERT_TRUE(poppler.waitForFinished(30000));
    const QImage theirs(path("poppler.png"));
    // Fatal, because the block comparison below takes its bounds from one picture and uses them
    // for both.
    ASSERT_EQ(theirs.size(), ours.size());

    // Poppler draws Courier with a substitute face, PDFium with its own, so
    // glyph shapes differ; where ink lies must not. Compared in 16 x 16
    // blocks: a block inked in one picture and blank in the other differs.
    const QImage a = ours.convertToFormat(QImage::Format_Grayscale8);
    // One byte per pixel, 0 for black to 255 for white, which lets shade() read a pixel straight
    // from its scan line.
    const QImage b = theirs.convertToFormat(QImage::Format_Grayscale8);
    constexpr int Block = 16;
    // Mean grey of one block after moving the picture down by shiftY rows. Columns are clipped at
    // the right edge: 408 pixels make 25 full blocks and one of 8 pixels. Rows are not clipped,
    // since those outside the picture count as white.
    auto shade = [](const QImage& image, int bx, int by, int shiftY) {
        int sum = 0, n = 0;
        for (int y = by * Block; y < by * Block + Block; ++y)
            for (int x = bx * Block; x < std::min(image.width(), bx * Block + Block); ++x, ++n) {
                // Moving the picture down means reading from further up: with a shift of 24, row
                // 30 shows row 6, and rows 0 to 23 have no source and turn white.
                const int from = y - shiftY;
                sum += from >= 0 && from < image.height() ? image.constScanLine(from)[x] : 255;
            }
        return n ? sum / n : 255;
    };
    // Share of the inked blocks that are inked in just one picture. Blocks blank in both are left
    // out, or the white paper would make any two cards look alike. With 200 inked blocks of which
    // 20 differ the result is 0.1.
    auto differingShare = [&](int shiftY) {
        int inked = 0, differing = 0;
        for (int by = 0; by * Block < a.height(); ++by)
            for (int bx = 0; bx * Block < a.width(); ++bx) {
                // Below 245 counts as ink. In a full block of 256 pixels that takes 11 black ones
                // (mean 244); 10 give 245 and still count as blank, so faint antialiasing does not
                // matter.
                const bool inkA = shade(a, bx, by, 0) < 245, inkB = shade(b, bx, by, shiftY) < 245;
                inked += inkA || inkB;
                differing += inkA != inkB;
            }
        // Two blank pictures give 1.0, the worst result, so they cannot pass as a match.
        return inked ? double(differing) / inked : 1.0;
    };
    EXPECT_LT(differingShare(0), 0.12);
    // The measure tells: the same card a line lower is far off.
    EXPECT_GT(differingShare(24), 0.25) << differingShare(24);

    // --png alone makes only the picture.
    const Outcome only = render({"--sample", "--png", "sample.png"});
    EXPECT_EQ(only.exitCode, 0) << only.err.toStdString();
    EXPECT_FALSE(QImage(path("sample.png")).isNull());
    EXPECT_FALSE(QFile::exists(path("sample.pdf")));
}

} // namespace
