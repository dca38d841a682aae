// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "platform/fontconfig.h"

#include <QFontInfo>
#include <QList>

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <span>

namespace ostrevi::fontconfig {

namespace {

template <typename T, auto destroy> struct Deleter {
    void operator()(T* object) const { destroy(object); }
};
using Pattern = std::unique_ptr<FcPattern, Deleter<FcPattern, FcPatternDestroy>>;
using FontSet = std::unique_ptr<FcFontSet, Deleter<FcFontSet, FcFontSetDestroy>>;

// Asked as Qt asks for a font to draw with, so that the same rules apply: the family and the
// size (in pixels, as Qt draws it, for a font set in points too), the configuration's own rules,
// then its defaults.
Pattern request(const QFont& font)
{
    Pattern pattern(FcPatternCreate());
    if (!pattern) {
        return pattern;
    }
    const QByteArray family = font.family().toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, QFontInfo(font).pixelSize());
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

bool hasAll(FcPattern* font, const QList<uint>& characters)
{
    FcCharSet* has = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &has) == FcResultMatch &&
           std::ranges::all_of(characters,
                               [has](uint character) { return FcCharSetHasChar(has, character); });
}

} // namespace

bool hinted(const QFont& font, const QString& sample)
{
    const Pattern pattern = request(font);
    if (!pattern) {
        return true;
    }
    FcResult result = FcResultNoMatch;
    const FontSet sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!sorted) {
        return true;
    }
    const QList<uint> characters = sample.toUcs4();
    const auto fonts = std::span(sorted->fonts, sorted->nfont);
    const auto drawing = std::ranges::find_if(
        fonts, [&characters](FcPattern* candidate) { return hasAll(candidate, characters); });
    if (drawing == fonts.end()) {
        return true;
    }
    // The rules for the font itself, such as whether it is hinted, apply only as it is made
    // ready to draw with.
    const Pattern drawnWith(FcFontRenderPrepare(nullptr, pattern.get(), *drawing));
    FcBool hinting = FcTrue;
    if (drawnWith) {
        FcPatternGetBool(drawnWith.get(), FC_HINTING, 0, &hinting);
    }
    return hinting != FcFalse;
}

QFont asConfigured(QFont font, const QString& sample)
{
    if (font.hintingPreference() != QFont::PreferDefaultHinting) {
        return font;
    }
    // Set either way, so that a widget given the font does not take its parent's preference.
    font.setHintingPreference(hinted(font, sample) ? QFont::PreferDefaultHinting
                                                   : QFont::PreferNoHinting);
    return font;
}

} // namespace ostrevi::fontconfig
