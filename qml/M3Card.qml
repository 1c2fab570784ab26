// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brindlecot.Station

// A Material 3 card: a rounded container (12 px corners) for one group of
// content. `variant`: "elevated" (default), "filled" or "outlined".
Pane {
    id: control

    property string variant: "elevated"

    padding: Theme.spacingLarge
    Material.elevation: 0

    background: Rectangle {
        radius: Theme.radiusLarge
        color: {
            if (control.variant === "filled")
                return Theme.surfaceContainerHighest;
            return control.variant === "outlined" ? Theme.surface : Theme.surfaceContainerLow;
        }
        border.width: control.variant === "outlined" ? 1 : 0
        border.color: Theme.outlineVariant

        // A soft key shadow for the elevated card, drawn without a layer so
        // that an idle window costs nothing to redraw.
        Rectangle {
            visible: control.variant === "elevated"
            z: -1
            anchors.fill: parent
            anchors.topMargin: Theme.shadowOffset
            anchors.bottomMargin: -Theme.shadowOffset
            radius: parent.radius
            color: Theme.withOpacity(Theme.shadow, Theme.shadowOpacity)
        }
    }
}
