// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Prints Material's custom colours for a seed, computed by the reference
// implementation: each colour harmonised with the seed (customColor with
// blend), as the four light roles; and each neutral harmonised, then tone 40
// of its own hue and chroma. One JSON object of role -> "#AARRGGBB".
// Usage: node custom_colours.mjs SEED NAME=#RRGGBB... [--neutral NAME=#RRGGBB...]
import {
  Blend, Hct, TonalPalette, customColor,
} from '@material/material-color-utilities';

const argb = (text) => {
  const match = /^#?([0-9a-fA-F]{6})$/.exec(text);
  if (!match) {
    console.error(`custom_colours.mjs: not a colour: ${text}`);
    process.exit(2);
  }
  return (0xff000000 | parseInt(match[1], 16)) >>> 0;
};
const hex = (value) => '#' + (value >>> 0).toString(16).toUpperCase().padStart(8, '0');
const capitalised = (name) => name[0].toUpperCase() + name.slice(1);

const [seedText, ...rest] = process.argv.slice(2);
const seed = argb(seedText ?? '#673AB7');
const out = {};
let neutral = false;
for (const arg of rest) {
  if (arg === '--neutral') {
    neutral = true;
    continue;
  }
  const [name, value] = arg.split('=');
  if (neutral) {
    const harmonised = Hct.fromInt(Blend.harmonize(argb(value), seed));
    out[name] = hex(TonalPalette.fromHueAndChroma(harmonised.hue, harmonised.chroma).tone(40));
  } else {
    const { light } = customColor(seed, { name, value: argb(value), blend: true });
    out[name] = hex(light.color);
    out[`on${capitalised(name)}`] = hex(light.onColor);
    out[`${name}Container`] = hex(light.colorContainer);
    out[`on${capitalised(name)}Container`] = hex(light.onColorContainer);
  }
}
process.stdout.write(JSON.stringify(out) + '\n');
