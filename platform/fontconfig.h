// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

// What the desktop's font configuration (fontconfig) says of drawing a font that Qt does not
// pass on. Qt takes the hint style from it, but not whether a font is to be hinted at all: a
// font configured unhinted, as Debian's package of WenQuanYi Micro Hei configures that font
// and Debian's fontconfig DejaVu below 7.5 pixels, Qt would hint all the same, unlike the
// desktop's other programs; and to hint a Chinese text, the hinter first reads a hundred more
// of the font's glyphs to measure the script, whose pages then stay in the program's memory
// all day (1.2 MB of WenQuanYi Micro Hei's).
#include <QFont>
#include <QString>

namespace ostrevi::fontconfig {

// Whether the font configuration has the sample drawn hinted in the font's family and size:
// in the first font of the family's, in fontconfig's order, that has all of the sample's
// characters, as Qt falls back to another font for characters its first lacks. A sample no
// font has is drawn as Qt is left to draw it, hinted.
bool hinted(const QFont& font, const QString& sample);

// The font, unhinted where the font configuration has the sample drawn unhinted; as it is where
// a hinting preference was chosen already.
QFont asConfigured(QFont font, const QString& sample);

} // namespace ostrevi::fontconfig
