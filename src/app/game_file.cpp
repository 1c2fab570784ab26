// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/game_file.h"

#include "core/json_text.h"

#include <QFile>

// Reads the whole input into memory, parses it as JSON and builds a Game from the object, stopping
// at the first step that fails. Each failure goes through one lambda, which sets *error if the
// caller passed a pointer and returns nullopt. On success *error is left as it was, so callers
// test the result and not the text.
std::optional<Game> readGameFile(const QString& input, QString* error)
{
    const bool fromStdin = input == QLatin1String("-");
    const QString source = fromStdin ? QStringLiteral("standard input") : input;
    auto fail = [&](const QString& text) -> std::optional<Game> {
        if (error)
            *error = text;
        return std::nullopt;
    };

    QFile file;
    const bool opened =
        fromStdin ? file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(input), file.open(QIODevice::ReadOnly));
    const QByteArray bytes = opened ? file.readAll() : QByteArray();
    // readAll() returns whatever it got before a failure, so error() is checked too, or half a
    // file would go to the parser.
    if (!opened || file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot read %1: %2").arg(input, file.errorString()));

    QString why;
    const std::optional<Json> json = parseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())), &why);
    if (!json)
        return fail(QStringLiteral("%1 is %2").arg(source, why));
    if (!json->is_object())
        return fail(
            QStringLiteral("%1 holds a JSON %2, not an object").arg(source, QString::fromUtf8(json->type_name())));
    Result<Game> game = Game::read(*json);
    if (!game)
        return fail(QStringLiteral("%1 is not a game: %2").arg(source, game.error()));
    return *std::move(game);
}
