// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import Brindlecot.Station

// "Print history": a clock face whose rim turns back into an arrow, as
// Material's history symbol draws it (a menu's three bars read as "more").
Canvas {
    id: icon

    property color color: Theme.onSurfaceVariant

    implicitWidth: 24
    implicitHeight: 24
    onColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        const s = width / 24;
        ctx.scale(s, s);
        ctx.strokeStyle = icon.color;
        ctx.fillStyle = icon.color;
        ctx.lineWidth = 2;
        ctx.lineCap = "round";
        // The rim, open at its left where the arrow turns back.
        ctx.beginPath();
        ctx.arc(13, 12, 8, Math.PI * 1.05, Math.PI * 0.85, false);
        ctx.stroke();
        // The arrowhead at the open end, pointing down along the rim.
        ctx.beginPath();
        ctx.moveTo(1.5, 10.5);
        ctx.lineTo(8.5, 10.5);
        ctx.lineTo(5, 14.5);
        ctx.closePath();
        ctx.fill();
        // The hands.
        ctx.beginPath();
        ctx.moveTo(13, 7.5);
        ctx.lineTo(13, 12);
        ctx.lineTo(16.5, 14);
        ctx.stroke();
    }
}
