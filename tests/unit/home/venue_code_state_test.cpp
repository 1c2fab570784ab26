// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/channel_seal.h"
#include "desk/venue_code.h"
#include "home_fixture.h"

#include <QSignalSpy>

namespace {

const QString Status = QStringLiteral("client-station-status");
const QString Code = QStringLiteral("harbour-lights-42");

// The stations card of a signed-in, started station, with no keyring: the
// code is kept in the preferences file, where the test can see it.
class VenueCodeCard : public ::testing::Test, protected HomeFixture
{
protected:
    void SetUp() override
    {
        signedIn();
        createAndStart();
    }
    StationsState& card() { return *home().stations(); }
    // What another station of the venue, with `code`, makes of this one's
    // announcement; and what this one makes of the other's.
    std::pair<ChannelSeal::Verdict, ChannelSeal::Verdict> exchangeWith(const QString& code)
    {
        // Dated by the same (virtual) wall clock as this station's.
        ChannelSeal other([this] { return wallClockBaseMs + timers.nowMs() + wallClockAheadMs; });
        other.setCode(code);
        const Json ours = desk().seal().seal(Status, Json{{"id", "m-this"}});
        const Json theirs = other.seal(Status, Json{{"id", "m-bar"}});
        return {other.open(Status, ours), desk().seal().open(Status, theirs)};
    }
    // The code as the preferences file on disk holds it.
    std::optional<QString> codeInFile() const
    {
        prefs->flush();
        QFile f(prefsFile());
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        const Json file = Json::parse(f.readAll().toStdString(), nullptr, false);
        const std::string key = (PreferencesStore::KeyPrefix + VenueCode::preferencesKeyFor(UserId)).toStdString();
        if (!file.is_object() || !file.contains(key) || !file[key].is_string())
            return std::nullopt;
        return QString::fromStdString(file[key].get<std::string>());
    }
};

TEST_F(VenueCodeCard, WithoutACodeTheCardSaysAnnouncementsAreUnprotected)
{
    EXPECT_FALSE(card().venueCodeSet());
    EXPECT_EQ(card().protectionLine(), QStringLiteral("Announcements are unprotected: anyone signed in to this "
                                                      "account could change which station prints."));
    EXPECT_FALSE(desk().seal().hasCode());
    // Both ways unsealed, both ways believed: what a station did before.
    const auto [theyHear, weHear] = exchangeWith(QString());
    EXPECT_EQ(theyHear, ChannelSeal::Verdict::Accepted);
    EXPECT_EQ(weHear, ChannelSeal::Verdict::Accepted);
}

TEST_F(VenueCodeCard, ACodeSetHereSealsWhatThisStationSaysAndIsKept)
{
    QSignalSpy changed(&card(), &StationsState::venueCodeChanged);
    // Spaces around it are what a person copying it by hand adds.
    EXPECT_TRUE(card().setVenueCode(QStringLiteral("  ") + Code + QStringLiteral(" ")));

    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(card().venueCodeSet());
    EXPECT_EQ(card().protectionLine(), QStringLiteral("Announcements are protected by the venue code."));
    EXPECT_EQ(card().venueCodeProblem(), QString());
    auto [theyHear, weHear] = exchangeWith(Code);
    EXPECT_EQ(theyHear, ChannelSeal::Verdict::Accepted);
    EXPECT_EQ(weHear, ChannelSeal::Verdict::Accepted);
    std::tie(theyHear, weHear) = exchangeWith(QStringLiteral("harbour-lights-43"));
    EXPECT_EQ(theyHear, ChannelSeal::Verdict::Forged);
    EXPECT_EQ(weHear, ChannelSeal::Verdict::Forged);

    // Shown only when asked, to be typed into the next station.
    EXPECT_EQ(card().shownVenueCode(), QString());
    card().showVenueCode(true);
    EXPECT_EQ(card().shownVenueCode(), Code);
    card().showVenueCode(false);
    EXPECT_EQ(card().shownVenueCode(), QString());

    // No keyring here: the file only this user reads holds it, and no
    // diagnostic line does.
    EXPECT_EQ(codeInFile(), Code);
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(Code)) << line.toStdString();

    // The next session of this account seals with it from the start; a
    // session of another account does not.
    DeskSession next(services());
    EXPECT_TRUE(next.open(account()).seal().hasCode());
    User someoneElse = account();
    someoneElse.id = UserId + 1;
    DeskSession other(services());
    EXPECT_FALSE(other.open(someoneElse).seal().hasCode());
}

TEST_F(VenueCodeCard, ACodeTooShortOrTooLongChangesNothingAndSaysWhy)
{
    ASSERT_TRUE(card().setVenueCode(Code));
    const struct
    {
        const char* name;
        QString typed;
        QString problem;
    } cases[] = {
        {"seven characters", QStringLiteral("1234567"), QStringLiteral("A venue code must be at least 8 characters.")},
        {"eight with the spaces around it", QStringLiteral(" 123456 "),
         QStringLiteral("A venue code must be at least 8 characters.")},
        {"nothing", QString(), QStringLiteral("A venue code must be at least 8 characters.")},
        {"longer than any person types", QString(VenueCode::MaxLength + 1, QLatin1Char('x')),
         QStringLiteral("A venue code can be at most 128 characters.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(card().setVenueCode(c.typed));
        EXPECT_EQ(card().venueCodeProblem(), c.problem);
        EXPECT_EQ(exchangeWith(Code).second, ChannelSeal::Verdict::Accepted);
        EXPECT_EQ(codeInFile(), Code);
    }
    // Eight is enough, and the problem goes with it.
    EXPECT_TRUE(card().setVenueCode(QStringLiteral("12345678")));
    EXPECT_EQ(card().venueCodeProblem(), QString());
    EXPECT_EQ(exchangeWith(QStringLiteral("12345678")).second, ChannelSeal::Verdict::Accepted);
}

TEST_F(VenueCodeCard, RemovingTheCodeGoesBackToUnsealedAnnouncements)
{
    ASSERT_TRUE(card().setVenueCode(Code));
    card().showVenueCode(true);
    QSignalSpy shown(&card(), &StationsState::shownVenueCodeChanged);

    card().removeVenueCode();

    EXPECT_FALSE(card().venueCodeSet());
    EXPECT_EQ(card().protectionLine(), StationsState::UnprotectedLine);
    EXPECT_EQ(card().shownVenueCode(), QString());
    EXPECT_GE(shown.count(), 1);
    EXPECT_FALSE(desk().seal().hasCode());
    const auto [theyHear, weHear] = exchangeWith(Code);
    EXPECT_EQ(theyHear, ChannelSeal::Verdict::Unsealed);
    EXPECT_EQ(weHear, ChannelSeal::Verdict::Accepted);
    EXPECT_EQ(codeInFile(), std::nullopt);
    // A code set again is not on the screen until asked for.
    ASSERT_TRUE(card().setVenueCode(Code));
    EXPECT_EQ(card().shownVenueCode(), QString());
    card().removeVenueCode();
    DeskSession next(services());
    EXPECT_FALSE(next.open(account()).seal().hasCode());
}

} // namespace
