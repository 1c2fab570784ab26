// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/card_picture.h"

#include "scorecard/scorecard_renderer.h"

#include <QPainter>
#include <QPdfDocument>
#include <QTemporaryFile>

// Draws the first page of a PDF as an image and keeps recent PDFs under short keys for previews.
// cardPreviewSource() renders a game's card, stores the bytes in the shared CardPictures and
// returns a URL ending in the key; pdf() gives the bytes back for that key. The store is guarded
// by a mutex, so it can be used from several threads.
QImage cardPicture(const QByteArray& pdf, int widthPx, QString* error)
{
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    // QtPdf reads a file at once; from a device it loads in the background.
    QTemporaryFile file;
    // The flush matters: the document is opened by file name and would miss bytes still held in
    // this object's buffer.
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return failed(QStringLiteral("the card could not be written for the preview"));
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None || document.pageCount() < 1)
        return failed(QStringLiteral("the card is not a readable PDF"));
    const QSizeF points = document.pagePointSize(0);
    if (points.width() <= 0 || widthPx <= 0)
        return failed(QStringLiteral("the card has no size"));
    // Keeps the page's proportions: a page of 200 by 400 points drawn 300 pixels wide becomes 600
    // pixels high.
    const QSize size(widthPx, qRound(points.height() * widthPx / points.width()));
    const QImage drawn = document.render(0, size);
    if (drawn.isNull())
        return failed(QStringLiteral("the card could not be drawn"));
    // PDFium leaves the paper transparent; paper is white.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, drawn);
    return picture;
}

CardPictures& CardPictures::shared()
{
    static CardPictures pictures;
    return pictures;
}

QString CardPictures::add(const QByteArray& pdf)
{
    QMutexLocker lock(&m_mutex);
    const quint64 id = m_next++;
    m_pdfs.insert(QString::number(id), pdf);
    // With Kept at 8, adding key "9" drops "1". For ids below 8 the unsigned subtraction wraps to
    // a huge number that is no key, so nothing is removed.
    m_pdfs.remove(QString::number(id - Kept));
    return QString::number(id);
}

// A key that was never given out, or has been dropped since, yields an empty array.
QByteArray CardPictures::pdf(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_pdfs.value(key);
}

QString cardPreviewSource(const Game& game)
{
    return QStringLiteral("image://card/") + CardPictures::shared().add(ScorecardRenderer::render(game));
}
