// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

// The card as it will print: the first page of the very PDF bytes that go to
// CUPS, drawn `widthPx` wide on white (QtPdf draws the standard Courier
// faces without any font installed). A null image, with `error` set, when
// the bytes are no PDF.
QImage cardPicture(const QByteArray& pdf, int widthPx, QString* error = nullptr);

struct Game;

// The image source ("image://card/<key>") that shows `game`'s card, rendered
// to the same PDF bytes a print would send.
QString cardPreviewSource(const Game& game);

// The PDFs that the window's previews may ask for by key, shared between
// the screens that offer a preview and the image provider that draws it.
class CardPictures
{
public:
    static CardPictures& shared();
    // Keeps `pdf` under a new key ("3", "4" ...); only the latest few are kept.
    QString add(const QByteArray& pdf);
    QByteArray pdf(const QString& key) const;

    static constexpr int Kept = 8;

private:
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_pdfs;
    quint64 m_next = 1;
};
