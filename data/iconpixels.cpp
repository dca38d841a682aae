// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT

// Turns one of the window icon's PNGs into bare RGBA pixels at build time, so that the
// program shows its icon without decoding a PNG at every start: the decoder's code would stay
// in its memory all day for a few thousand pixels.
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: ostrevi_iconpixels ICON.png PIXELS.rgba\n", stderr);
        return 2;
    }
    const QString png = QString::fromLocal8Bit(argv[1]);
    QImage image(png, "png");
    if (image.isNull() || image.width() != image.height()) {
        std::fprintf(stderr, "ostrevi_iconpixels: %s is not a square PNG\n", argv[1]);
        return 1;
    }
    // A byte order of its own rather than the machine's word order, so that the pixels read the
    // same whichever machine built them.
    image.convertTo(QImage::Format_RGBA8888);
    QSaveFile pixels(QString::fromLocal8Bit(argv[2]));
    // Four bytes a pixel leave no padding at a line's end: the rows follow each other.
    if (pixels.open(QIODevice::WriteOnly)) {
        pixels.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    }
    if (!pixels.commit()) {
        std::fprintf(stderr, "ostrevi_iconpixels: cannot write %s: %s\n", argv[2],
                     qPrintable(pixels.errorString()));
        return 1;
    }
    return 0;
}
