// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Prints the Material 3 light tonal-spot scheme for a seed colour, computed by
// the reference implementation, as one JSON object of role -> "#AARRGGBB".
// Usage: node scheme.mjs [#RRGGBB]   (default: the station's seed #673AB7)
import {
  Hct, SchemeTonalSpot, MaterialDynamicColors,
} from '@material/material-color-utilities';

const seedText = process.argv[2] ?? '#673AB7';
const match = /^#?([0-9a-fA-F]{6})$/.exec(seedText);
if (!match) {
  console.error(`scheme.mjs: not a colour: ${seedText}`);
  process.exit(2);
}
const seed = (0xff000000 | parseInt(match[1], 16)) >>> 0;
const scheme = new SchemeTonalSpot(Hct.fromInt(seed), false, 0.0);

const roles = [
  'primary', 'onPrimary', 'primaryContainer', 'onPrimaryContainer', 'inversePrimary',
  'secondary', 'onSecondary', 'secondaryContainer', 'onSecondaryContainer',
  'tertiary', 'onTertiary', 'tertiaryContainer', 'onTertiaryContainer',
  'error', 'onError', 'errorContainer', 'onErrorContainer',
  'background', 'onBackground', 'surface', 'onSurface', 'surfaceVariant', 'onSurfaceVariant',
  'surfaceDim', 'surfaceBright', 'surfaceContainerLowest', 'surfaceContainerLow',
  'surfaceContainer', 'surfaceContainerHigh', 'surfaceContainerHighest',
  'inverseSurface', 'inverseOnSurface', 'outline', 'outlineVariant',
  'shadow', 'scrim', 'surfaceTint',
];
const hex = (argb) => '#' + (argb >>> 0).toString(16).toUpperCase().padStart(8, '0');
const out = {};
for (const role of roles) {
  const color = MaterialDynamicColors[role];
  if (!color) {
    console.error(`scheme.mjs: the reference has no role ${role}`);
    process.exit(1);
  }
  out[role] = hex(color.getArgb(scheme));
}
// The palettes' key figures, so a failure can tell a hue error from a tone error.
out.sourceHue = Hct.fromInt(seed).hue;
out.sourceChroma = Hct.fromInt(seed).chroma;
process.stdout.write(JSON.stringify(out) + '\n');
