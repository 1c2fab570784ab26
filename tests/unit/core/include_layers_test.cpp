// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <map>
#include <set>

// Linking catches most upward uses, but not a header-only one (an inline
// function, a struct, an enum): this reads every #include under src/ and
// holds it against the layer table that src/CMakeLists.txt builds.

namespace {

// Each layer with the layers it may include, itself among them.
const std::map<QString, std::set<QString>>& mayInclude()
{
    // The sets are looked up directly and no chain is followed, so a layer reached through another
    // has to be named itself: signin lists core although platform already lists it. A new layer
    // needs a row of its own and its name in the row of each layer that may use it.
    static const std::map<QString, std::set<QString>> table = {
        {"core", {"core"}},
        {"platform", {"core", "platform"}},
        {"scorecard", {"core", "scorecard"}},
        {"signin", {"core", "platform", "signin"}},
        {"realtime", {"core", "realtime"}},
        {"history", {"core", "history"}},
        {"printers", {"core", "platform", "scorecard", "history", "printers"}},
        {"desk", {"core", "platform", "scorecard", "signin", "realtime", "history", "printers", "desk"}},
        {"home", {"core", "platform", "scorecard", "signin", "realtime", "history", "printers", "desk", "home"}},
        {"app",
         {"core", "platform", "scorecard", "signin", "realtime", "history", "printers", "desk", "home", "app"}},
    };
    return table;
}

// Headers of Qt's GUI and QML modules: the pure layers draw nothing.
const QRegularExpression
    GuiHeader(QStringLiteral(R"(^<Q(Gui|Painter|Image|Color|Font|Pdf|Qml|Quick|Window|Icon|Pixmap))"));
// Compared with the first folder of a path under the source root, so a name here has to be spelt
// as in the table above.
const std::set<QString> PureLayers = {"core", "scorecard"};

struct Include
{
    QString file;
    int line;
    QString target; // as written, with its quotes or angle brackets
};

// Works on lines, not on parsed code: a directive inside an inactive #if branch counts as well. A
// file that can't be opened gives an empty list.
std::vector<Include> includesOf(const QString& path)
{
    // The captured part keeps its delimiters because violations() tells <...> from "..." by the
    // first character. Blanks are allowed on both sides of the #, and the anchor keeps out a
    // directive behind a // sign.
    static const QRegularExpression directive(QStringLiteral(R"(^\s*#\s*include\s*(["<][^">]+[">]))"));
    std::vector<Include> found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    int number = 0;
    while (!file.atEnd()) {
        // Counted before the match, and for lines without a directive too, so that the first line
        // is 1 as in an editor.
        ++number;
        const auto match = directive.match(QString::fromUtf8(file.readLine()));
        if (match.hasMatch())
            found.push_back({path, number, match.captured(1)});
    }
    return found;
}

// Every upward or sideways include in the tree at `root`, one line each.
QStringList violations(const QString& root)
{
    QStringList found;
    QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The first folder below the root names the layer: root/printers/up.h gives "printers". A
        // file lying directly in the root gives its own file name, which is no layer, and is
        // reported below.
        const QString layer = QDir(root).relativeFilePath(path).section('/', 0, 0);
        const auto allowed = mayInclude().find(layer);
        if (allowed == mayInclude().end()) {
            found << QStringLiteral("%1: not in a known layer").arg(path);
            // Without a row there is nothing to hold the includes against, so such a file gets
            // this one message and is not read.
            continue;
        }
        for (const Include& include : includesOf(path)) {
            const QString where =
                QStringLiteral("%1:%2 includes %3").arg(include.file).arg(include.line).arg(include.target);
            // Angle brackets mean system, Qt and library headers, which the layer table doesn't
            // list. Only the pure layers have a rule for them, and the pattern matches beginnings:
            // <QGuiApplication> is caught through "Gui".
            if (include.target.startsWith('<')) {
                if (PureLayers.count(layer) && GuiHeader.match(include.target).hasMatch())
                    found << where + QStringLiteral(" (a GUI header in a pure layer)");
                continue;
            }
            const QString inner = include.target.mid(1, include.target.size() - 2);
            // Has to come before the lookup: the first part of "../app/station.h" is "..", which
            // would otherwise be reported as an unknown layer's header.
            if (inner.contains(QLatin1String(".."))) {
                found << where + QStringLiteral(" (a relative path)");
                continue;
            }
            const QString target = inner.section('/', 0, 0);
            // The slash is asked for separately, since a bare "core" would otherwise pass as the
            // layer of that name.
            if (!inner.contains('/') || !mayInclude().count(target))
                found << where + QStringLiteral(" (not a layer's header)");
            else if (!allowed->second.count(target))
                found << where + QStringLiteral(" (%1 may not use %2)").arg(layer, target);
        }
    }
    return found;
}

} // namespace

TEST(IncludeLayers, SourceTreeIncludesOnlyDownward)
{
    const QStringList found = violations(QStringLiteral(STATION_SOURCE_DIR "/src"));
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// The checker itself, on a small tree planted with the faults it must see.
TEST(IncludeLayers, ReportsEachKindOfFaultInAPlantedTree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    writeFile(root + "/core/ok.h", "#include \"core/other.h\"\n#include <QString>\n");
    writeFile(root + "/printers/ok.cpp", "#include \"scorecard/game.h\"\n#include \"platform/x.h\"\n");
    // The directive is indented, spaced out and on the second line, to try both the pattern and
    // the line count.
    writeFile(root + "/printers/up.h", "#pragma once\n  #  include \"home/home_state.h\"\n");
    writeFile(root + "/realtime/side.cpp", "#include \"signin/user.h\"\n");
    writeFile(root + "/scorecard/gui.cpp", "#include <QPainter>\n");
    writeFile(root + "/signin/rel.cpp", "#include \"../app/station.h\"\n");
    writeFile(root + "/widgets/stray.cpp", "\n");

    QStringList found = violations(root);
    // The temporary folder has another name on each run, so the first word, path and line number,
    // is made relative to it. The rest of the message stays as it was.
    for (QString& line : found)
        line = QDir(root).relativeFilePath(line.section(' ', 0, 0)) + ' ' + line.section(' ', 1);
    // A directory iterator promises no order.
    found.sort();
    // The whole list is compared, so the two ok files also prove that permitted includes raise
    // nothing.
    EXPECT_EQ(found,
              QStringList({
                  "printers/up.h:2 includes \"home/home_state.h\" (printers may not use home)",
                  "realtime/side.cpp:1 includes \"signin/user.h\" (realtime may not use signin)",
                  "scorecard/gui.cpp:1 includes <QPainter> (a GUI header in a pure layer)",
                  "signin/rel.cpp:1 includes \"../app/station.h\" (a relative path)",
                  "widgets/stray.cpp: not in a known layer",
              }));
}
