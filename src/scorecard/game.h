// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/result.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

// Thrown by Game::fromJson: for code that holds an object it made itself and
// knows to be a game (tests, benchmarks). Outside data is read with
// Game::read, whose failure is a value.
class GameTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One darts game as the scorecard prints it. Plain data, never changed.
struct Game
{
    QString name;
    std::optional<qint64> legsToPlay;
    QString tournamentName;
    QString eventName;
    QString board;
    QString player1;
    QString player2;
    QString writer;
    QString legs = QStringLiteral("0");
    bool track180 = false;
    bool track171 = false;
    bool trackHighCheckout = false;

    // `object` must be a JSON object; otherwise, or when a member breaks its
    // rule, the reason names the first such member in the documented order.
    static Result<Game> read(const nlohmann::ordered_json& object);
    // read(), throwing GameTypeError with the reason.
    static Game fromJson(const nlohmann::ordered_json& object);
    // A game kept as JSON text, as the history keeps each request; none,
    // with `problem` saying why, when the text holds no game.
    static std::optional<Game> fromJsonText(const QString& text, QString* problem = nullptr);
    static Game sample();
    // The object fromJson reads back as this game.
    nlohmann::ordered_json toJson() const;
};
