// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Builds the Debian package with CPack from this build folder, then looks at
// it as dpkg, a desktop environment and lintian do.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Packs the built station into a .deb once for the suite, unpacks it into a temporary folder, and
// checks its control data, contents, program, desktop files and lintian report. SetUpTestSuite
// leaves the package path, the unpacked tree and the build log in static members, and SetUp stops
// a test with that log when there is no package. The outside tools run through one helper that
// hands back the exit code and both output streams. Nothing is installed on the machine: the
// program and its files are used from the unpacked tree.
struct Ran
{
    // Stays -1 until a normal exit fills it in, so it covers a program that could not start,
    // crashed or ran out of time.
    int exitCode = -1;
    QString out; // standard output
    QString err;
};

Ran run(const QString& program, const QStringList& args, const QString& workingDir = QString(), int timeoutMs = 300000)
{
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // kill() only sends the signal; this second wait lets the process end before the QProcess
        // is destroyed on return.
        p.waitForFinished();
        r.err = program + QStringLiteral(" did not finish: ") + p.errorString();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

const QString AppId = QStringLiteral("com.brindlecot.PrintStation");

class DebianPackage : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        out = std::make_unique<QTemporaryDir>();
        const Ran built = run(QStringLiteral("cpack"),
                              {"-G", "DEB", "-B", out->path(), "--config", STATION_BINARY_DIR "/CPackConfig.cmake"},
                              QStringLiteral(STATION_BINARY_DIR));
        buildLog = built.out + built.err;
        const QStringList debs = QDir(out->path()).entryList({"*.deb"}, QDir::Files);
        // deb stays empty unless cpack succeeded and left exactly one package, so a failed run or
        // a split into several packages stops in SetUp instead of testing an arbitrary file.
        if (built.exitCode == 0 && debs.size() == 1)
            deb = QDir(out->path()).filePath(debs.first());
        tree = QDir(out->path()).filePath("tree");
        if (!deb.isEmpty())
            run(QStringLiteral("dpkg-deb"), {"-x", deb, tree});
    }
    static void TearDownTestSuite() { out.reset(); }

    void SetUp() override { ASSERT_FALSE(deb.isEmpty()) << buildLog.toStdString(); }

    // A field the package lacks comes back as an empty string; trimming drops the line end so that
    // values compare directly.
    static QString field(const QString& name)
    {
        return run(QStringLiteral("dpkg-deb"), {"--field", deb, name}).out.trimmed();
    }
    static QString installed(const QString& path) { return QDir(tree).filePath(path); }

    // Static because GoogleTest makes a new fixture object for each test, while the package is
    // built once.
    static inline std::unique_ptr<QTemporaryDir> out;
    static inline QString deb, tree, buildLog;
};

TEST_F(DebianPackage, ControlFieldsNameVersionAndRunTimeDependencies)
{
    EXPECT_EQ(field("Package"), "brindlecot-print-station");
    // The same version as the program reports: one place in CMake.
    EXPECT_EQ(field("Version"), STATION_VERSION);
    EXPECT_TRUE(QFileInfo(deb).fileName().startsWith(QStringLiteral("brindlecot-print-station_" STATION_VERSION "_")))
        << deb.toStdString();

    // dpkg-deb --info indents the control file by one space, which the pattern below expects
    // before "Maintainer".
    const QString info = run(QStringLiteral("dpkg-deb"), {"--info", deb}).out;
    EXPECT_TRUE(
        info.contains(QRegularExpression("^ Maintainer: .+ <[^@ ]+@[^@ ]+>$", QRegularExpression::MultilineOption)))
        << info.toStdString();

    QStringList depends;
    // Keeps the name and drops the version bound: "libc6 (>= 2.34)" becomes "libc6".
    for (const QString& d : field("Depends").split(',', Qt::SkipEmptyParts))
        depends << d.trimmed().section(' ', 0, 0);
    // From the shared libraries (shlibdeps), and what only the QML loads at run time.
    for (const char* wanted :
         {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6quick6", "libqt6network6", "libqt6websockets6",
          "libcups2", "libhpdf-2.3.0", "qml6-module-qtquick", "qml6-module-qtquick-controls",
          "qml6-module-qtquick-templates", "qml6-module-qtquick-layouts", "qml6-module-qtquick-window",
          "qml6-module-qtqml-workerscript"})
        EXPECT_TRUE(depends.contains(QLatin1String(wanted))) << wanted << " not in " << field("Depends").toStdString();
    // shlibdeps gives versioned dependencies; a hand-written list would not.
    EXPECT_TRUE(field("Depends").contains(QRegularExpression("libqt6core6 \\(>= [0-9.]+")));
}

TEST_F(DebianPackage, HoldsTheProgramAndItsDesktopFiles)
{
    const QString contents = run(QStringLiteral("dpkg-deb"), {"--contents", deb}).out;
    QMap<QString, QString> modeOf; // path -> "-rwxr-xr-x root/root"
    for (const QString& line : contents.split('\n', Qt::SkipEmptyParts)) {
        // A row holds mode, owner, size, date, time and path. simplified() collapses the padding
        // before the size, so the mode and owner are columns 0 and 1 and a plain path is the sixth
        // and last.
        const QStringList cols = line.simplified().split(' ');
        if (cols.size() >= 6)
            modeOf[cols.last()] = cols[0] + ' ' + cols[1];
    }
    const struct
    {
        QString path;
        QString mode;
    } files[] = {
        {"./usr/bin/print-station", "-rwxr-xr-x root/root"},
        {"./usr/share/applications/" + AppId + ".desktop", "-rw-r--r-- root/root"},
        {"./usr/share/icons/hicolor/scalable/apps/" + AppId + ".svg", "-rw-r--r-- root/root"},
        {"./usr/share/metainfo/" + AppId + ".metainfo.xml", "-rw-r--r-- root/root"},
        {"./usr/share/man/man1/print-station.1.gz", "-rw-r--r-- root/root"},
        {"./usr/share/doc/brindlecot-print-station/copyright", "-rw-r--r-- root/root"},
        {"./usr/share/doc/brindlecot-print-station/changelog.gz", "-rw-r--r-- root/root"},
        {"./etc/brindlecot-print-station/station.env", "-rw-r--r-- root/root"},
    };
    // value() gives an empty string for a path the package lacks, so a missing file fails the same
    // comparison as a wrong mode or owner.
    for (const auto& f : files)
        EXPECT_EQ(modeOf.value(f.path), f.mode) << f.path.toStdString() << "\n" << contents.toStdString();
    // Nothing of the build folder leaks in: no tests, no .env beside the program.
    for (const QString& path : modeOf.keys())
        EXPECT_FALSE(path.contains("test") || path.endsWith("/.env")) << path.toStdString();

    // An organiser's edits to the machine's settings survive an upgrade.
    QTemporaryDir control;
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {"-e", deb, control.path()}).exitCode, 0);
    QFile conffiles(control.filePath("conffiles"));
    ASSERT_TRUE(conffiles.open(QIODevice::ReadOnly));
    EXPECT_EQ(conffiles.readAll(), "/etc/brindlecot-print-station/station.env\n");
}

TEST_F(DebianPackage, InstalledProgramRunsAndIsStripped)
{
    // Started straight from the unpacked tree, so its shared libraries come from the test machine.
    const Ran version = run(installed("usr/bin/print-station"), {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, "print-station " STATION_VERSION "\n");
    const Ran symbols = run(QStringLiteral("readelf"), {"--sections", installed("usr/bin/print-station")});
    EXPECT_FALSE(symbols.out.contains(".debug_info")) << "the packaged program still carries debug information";
}

TEST_F(DebianPackage, DesktopEntryAndMetainfoAreValidAndPointAtWhatIsInstalled)
{
    const QString desktop = installed("usr/share/applications/" + AppId + ".desktop");
    const Ran entry = run(QStringLiteral("desktop-file-validate"), {desktop});
    EXPECT_EQ(entry.exitCode, 0) << entry.out.toStdString() << entry.err.toStdString();
    // The validator can exit with 0 and still print warnings, so its output has to be empty as
    // well.
    EXPECT_EQ(entry.out.trimmed(), "") << "desktop-file-validate has remarks";

    const Ran meta =
        run(QStringLiteral("appstreamcli"),
            {"validate", "--no-net", "--pedantic", installed("usr/share/metainfo/" + AppId + ".metainfo.xml")});
    EXPECT_EQ(meta.exitCode, 0) << meta.out.toStdString() << meta.err.toStdString();

    QFile f(desktop);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Takes the first matching line of the file. The line start and the "=" right after the name
    // keep "Name" from matching "GenericName=" or "Name[de]="; a missing key gives an empty
    // string.
    auto key = [&](const QString& name) {
        return QRegularExpression("^" + name + "=(.*)$", QRegularExpression::MultilineOption).match(text).captured(1);
    };
    EXPECT_EQ(key("Name"), "Brindlecot Printing Tool");
    // Exec may carry arguments, so its first word is taken: "print-station %U" would give
    // "print-station", looked up in the tree's usr/bin.
    EXPECT_TRUE(QFileInfo(installed("usr/bin/" + key("Exec").section(' ', 0, 0))).isExecutable())
        << key("Exec").toStdString();
    EXPECT_TRUE(QFileInfo::exists(installed("usr/share/icons/hicolor/scalable/apps/" + key("Icon") + ".svg")));
}

TEST_F(DebianPackage, LintianFindsNoError)
{
    // Lintian gets ten minutes, twice the helper's default, and lists repeated tags in full
    // instead of cutting them off.
    const Ran lint = run(QStringLiteral("lintian"), {"--no-tag-display-limit", deb}, QString(), 600000);
    // Lintian exits non-zero when it finds errors, so this rules out just -1, the helper's mark
    // for a run without a normal end. The findings are judged from the output below.
    ASSERT_NE(lint.exitCode, -1) << lint.err.toStdString();
    const QStringList errors = lint.out.split('\n').filter(QRegularExpression("^E: "));
    EXPECT_TRUE(errors.isEmpty()) << lint.out.toStdString();
    // Warnings are shown, not failed: they are for a person to weigh.
    if (!lint.out.trimmed().isEmpty())
        std::printf("lintian:\n%s", qPrintable(lint.out));
}

} // namespace
