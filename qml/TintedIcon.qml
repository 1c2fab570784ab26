// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import Brindlecot.Station

// A picture drawn in one colour, as Material draws its icons: the shape from
// the picture's alpha, the colour from `color` (a button's label colour, which
// follows its state). A canvas rather than a shader effect, which the
// software renderer would leave blank. The canvas scales a picture without
// smoothing: give it one made at the size it is shown (icons/printer.png is
// 18 px, a button icon's size).
Canvas {
    id: icon

    property url source
    property color color: Theme.onSurfaceVariant

    implicitWidth: Theme.buttonIconSize
    implicitHeight: Theme.buttonIconSize

    onSourceChanged: {
        loadImage(icon.source);
        requestPaint();
    }
    onColorChanged: requestPaint()
    onImageLoaded: requestPaint()
    Component.onCompleted: {
        loadImage(icon.source);
        requestPaint();
    }

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        if (!isImageLoaded(icon.source))
            return;
        ctx.drawImage(icon.source, 0, 0, width, height);
        ctx.globalCompositeOperation = "source-in";
        ctx.fillStyle = icon.color;
        ctx.fillRect(0, 0, width, height);
    }
}
