// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/card_preview_provider.h"

#include "core/log_categories.h"
#include "home/card_picture.h"

// Fetches the PDF stored under the id in the shared CardPictures and draws it at the requested
// width, or DefaultWidth without a positive one; a null picture is logged and still returned.
QImage CardPreviewProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const int width = requestedSize.width() > 0 ? requestedSize.width() : DefaultWidth;
    QString error;
    const QImage picture = cardPicture(CardPictures::shared().pdf(id), width, &error);
    if (picture.isNull())
        qCWarning(lcPreview).noquote() << error;
    if (size)
        *size = picture.size();
    return picture;
}
