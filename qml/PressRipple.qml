// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick

// A button's press feedback, as Material draws it: a wave of `color` spreads
// from where the press began until it fills the button's rounded shape, and
// fades once the press ends. Drawn on a canvas so that the wave is clipped to
// the rounded shape without a layer, which the software renderer would not
// draw.
Canvas {
    id: ripple

    property color color
    property real clipRadius: 0
    property bool pressed: false
    // Where the press began, in this item's coordinates.
    property point origin: Qt.point(width / 2, height / 2)
    // 0 as the press begins, 1 once the wave covers the whole shape.
    property real spread: 0

    opacity: 0
    onColorChanged: requestPaint()
    onSpreadChanged: requestPaint()
    onPressedChanged: {
        if (ripple.pressed) {
            fade.stop();
            ripple.opacity = 1;
            grow.restart();
        } else {
            fade.restart();
        }
    }

    NumberAnimation {
        id: grow
        target: ripple
        property: "spread"
        from: 0
        to: 1
        duration: 225
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: fade
        target: ripple
        property: "opacity"
        to: 0
        duration: 150
    }

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.beginPath();
        ctx.roundedRect(0, 0, width, height, ripple.clipRadius, ripple.clipRadius);
        ctx.clip();
        // Far enough to reach the corner furthest from the press.
        const dx = Math.max(ripple.origin.x, width - ripple.origin.x);
        const dy = Math.max(ripple.origin.y, height - ripple.origin.y);
        ctx.beginPath();
        ctx.arc(ripple.origin.x, ripple.origin.y, ripple.spread * Math.sqrt(dx * dx + dy * dy), 0, 2 * Math.PI);
        ctx.fillStyle = ripple.color;
        ctx.fill();
    }
}
