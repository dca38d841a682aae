// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "platform/fontconfig.h"

#include <QRawFont>

#include <fontconfig/fontconfig.h>
#include <memory>

namespace ostrevi::fontconfig {

namespace {

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

} // namespace

bool hinted(const QString& family, qreal pixelSize)
{
    // Asked as Qt asks for the font it draws with, so that the same rules apply: the family
    // and the size, the configuration's own rules, then its defaults.
    const Pattern pattern(FcPatternCreate(), &FcPatternDestroy);
    if (!pattern) {
        return true;
    }
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixelSize);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
    FcBool hinting = FcTrue;
    if (match) {
        FcPatternGetBool(match.get(), FC_HINTING, 0, &hinting);
    }
    return hinting != FcFalse;
}

QFont asConfigured(QFont font, QFontDatabase::WritingSystem system)
{
    if (font.hintingPreference() != QFont::PreferDefaultHinting) {
        return font;
    }
    const QRawFont drawnWith = QRawFont::fromFont(font, system);
    // Set either way, so that a widget given the font does not take its parent's preference.
    font.setHintingPreference(drawnWith.isValid() &&
                                      !hinted(drawnWith.familyName(), drawnWith.pixelSize())
                                  ? QFont::PreferNoHinting
                                  : QFont::PreferDefaultHinting);
    return font;
}

} // namespace ostrevi::fontconfig
