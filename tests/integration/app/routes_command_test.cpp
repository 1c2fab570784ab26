// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The route commands as a fleet script runs them: many at once on one
// account's preferences, none losing another's change, and a change that
// cannot be made said with a non-zero exit.
#include "test_files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

class RoutesCommandTest : public ::testing::Test
{
protected:
    QTemporaryDir home;

    std::unique_ptr<QProcess> start(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("share"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_STATE_HOME", home.filePath("state"));
        // No print service answers: the commands say so and carry on.
        env.insert("CUPS_SERVER", "127.0.0.1:1");
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(STATION_BINARY_DIR "/print-station"), QStringList{"routes"} + args);
        return p;
    }

    nlohmann::json storedRoutes() const
    {
        const QByteArray file = readFile(home.filePath("share/Brindlecot/Brindlecot Printing Tool/preferences.json"));
        const auto prefs = nlohmann::json::parse(file.toStdString(), nullptr, false);
        if (!prefs.is_object() || !prefs.contains("station.board_routes"))
            return nlohmann::json::array();
        return nlohmann::json::parse(prefs["station.board_routes"].get<std::string>());
    }
};

QString urlOf(int n)
{
    return QStringLiteral("ipp://127.0.0.1:631/printers/board%1").arg(n);
}

// 50 `routes set` started together keep all 50 routes; the clears that run
// with more sets each take exactly their own route away.
TEST_F(RoutesCommandTest, CommandsRunAtOnceKeepEveryOnesChange)
{
    constexpr int Sets = 50;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int n = 0; n < Sets; ++n)
        running.push_back(start({"set", QString::number(n + 1), urlOf(n)}));
    for (auto& p : running) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    ASSERT_EQ(storedRoutes().size(), size_t(Sets)) << storedRoutes().dump();

    running.clear();
    for (int n = 0; n < 10; ++n) {
        running.push_back(start({"clear", urlOf(n)}));
        running.push_back(start({"set", QString::number(100 + n), urlOf(100 + n)}));
    }
    for (auto& p : running) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    QStringList urls;
    for (const auto& route : storedRoutes())
        urls << QString::fromStdString(route.at("printer").get<std::string>());
    QStringList expected;
    for (int n = 10; n < Sets; ++n)
        expected << urlOf(n);
    for (int n = 100; n < 110; ++n)
        expected << urlOf(n);
    urls.sort();
    expected.sort();
    EXPECT_EQ(urls, expected);
}

// A change the file's routes do not allow is not made and says why.
TEST_F(RoutesCommandTest, AClearOfARouteNoLongerThereFailsWithTheReason)
{
    auto set = start({"set", "1-4", urlOf(1)});
    ASSERT_TRUE(set->waitForFinished(60000));
    ASSERT_EQ(set->exitCode(), 0) << set->readAllStandardError().toStdString();
    auto clear = start({"clear", urlOf(2)});
    ASSERT_TRUE(clear->waitForFinished(60000));
    EXPECT_NE(clear->exitCode(), 0);
    EXPECT_TRUE(clear->readAllStandardError().contains(
        QStringLiteral("the routes were not changed: there is no route for %1").arg(urlOf(2)).toUtf8()));
    EXPECT_EQ(storedRoutes().size(), 1u);
}

} // namespace
