// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QQuickImageProvider>

// "image://card/<key>": the card kept under <key> in CardPictures, drawn as
// it will print, at the width the view asks for (sourceSize), else at
// 408 px (two pixels a point).
class CardPreviewProvider : public QQuickImageProvider
{
public:
    CardPreviewProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    { }
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    static constexpr int DefaultWidth = 408;
};
