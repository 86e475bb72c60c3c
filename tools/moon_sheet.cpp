// moon_sheet: renders the sheet of 28 Moon phase photographs, and the
// application icon.
//
//   moon_sheet MAP SHEET SHEET2X
//   moon_sheet --icons MAP ICONDIR
//
// MAP is the Clementine UVVIS basemap mosaic of the Moon (NASA/SDIO, USGS
// Astrogeology; public domain), an equirectangular greyscale map with the
// near side at the centre, east to the right and north up; Debian's package
// marble-qt-data installs it as
// /usr/share/marble/data/maps/moon/clementine/clementine.jpg.
// SHEET is written as the 602 x 315 sheet and SHEET2X as the same sheet at
// twice the size (1204 x 630), both as binary PGM files (8-bit grey, the
// map's credit in a header comment), in the layout of
// ui/model/phase_pictures.h.  The window reads a PGM's pixels where they lie,
// without decoding.
//
// With --icons it writes the icon, the full Moon of picture 14, in each of the
// hicolor sizes as ICONDIR/hicolor/<n>x<n>/apps/quendar.png (8-bit RGBA):
// every size is rendered from the map at its own resolution, the disc filling
// 92 % of the square, and its alpha is the disc's coverage of each pixel.
//
// Picture k (0..27) shows the Moon at an elongation of k * 360/28 degrees
// from the Sun, as seen from the Earth's northern hemisphere with north up:
// the near side in orthographic projection, lit from the right while waxing
// (1..13) and from the left while waning (15..27).  The sunlit surface follows
// the lunar-Lambert law (a Lommel-Seeliger/Lambert blend whose Lommel-Seeliger
// weight falls with the phase angle), so the full Moon keeps its maria and
// highlands right up to the limb; the night side is faintly lit by earthshine.
// Every pixel is the mean of a grid of samples taken in linear light, which
// antialiases the limb and the terminator and averages the map down to the
// size of the disc.  The output depends only on the map: no randomness.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "model/phase_pictures.h"

namespace {

using quendar::PictureRect;
using quendar::phase_picture_count;
using quendar::phase_picture_rect;
using quendar::phase_picture_size;

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180.0;

constexpr double disc_diameter = quendar::phase_disc_diameter;

// The icon: the full Moon, in the hicolor sizes that the package installs.
constexpr int full_moon = 14;
constexpr int icon_sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr double icon_disc_fraction = 0.92;

double srgb_to_linear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double linear_to_srgb(double v) {
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// --- Tone and light levels -------------------------------------------------

// The mosaic is stretched for mapping: its maria sit near 50 of 255 and its
// highlands near 140.  The full Moon of the sheet shows the maria in a mid
// grey (about 100) and the highlands bright (about 200), with the ray craters
// reaching white: lift the black point a little and open up the mid-tones.
double map_value_to_display(double m) {
    const double lifted = (12.0 + m * (243.0 / 255.0)) / 255.0;
    return 1.0 - std::pow(1.0 - lifted, 1.9);
}

// Earthshine on the night side, as a fraction of the albedo, at new moon.  The
// Earth seen from the Moon is then full; its lit fraction, and with it the
// earthshine, falls as (1 + cos E) / 2 with the Moon's elongation E.  At new
// moon it shows the whole disc in a very dark grey.
constexpr double earthshine_at_new_moon = 0.028;

// Above this linear level the highlights roll off smoothly towards white
// instead of clipping.
constexpr double shoulder = 0.78;

double roll_off(double x) {
    if (x <= shoulder) return x;
    const double span = 1.0 - shoulder;
    return shoulder + span * (1.0 - std::exp(-(x - shoulder) / span));
}

// --- The map ---------------------------------------------------------------

class AlbedoMap {
public:
    explicit AlbedoMap(const QImage& source);
    int width() const { return w_; }
    // Linear albedo at selenographic longitude lon (east positive) and
    // latitude lat, both in radians; bilinear, wrapping in longitude.
    double at(double lon, double lat) const;

private:
    int w_, h_;
    std::vector<float> a_;
};

// The mosaic has small gaps with no data, filled with black: isolated
// rectangles of a few by a few tens of pixels, some on the near side.  Nothing
// on the lunar surface is that dark (the darkest maria are about 35), so every
// pixel below 30, widened by one pixel to take in the JPEG ringing at the
// gap's edges, is filled from its surroundings, ring by ring from the outside.
std::vector<float> fill_gaps(const QImage& grey) {
    const int w = grey.width(), h = grey.height();
    std::vector<float> v(std::size_t(w) * h);
    std::vector<unsigned char> gap(v.size(), 0);
    for (int y = 0; y < h; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < w; ++x) v[std::size_t(y) * w + x] = row[x];
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (v[std::size_t(y) * w + x] >= 30.0f) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int yy = y + dy, xx = (x + dx + w) % w;
                    if (yy >= 0 && yy < h) gap[std::size_t(yy) * w + xx] = 1;
                }
        }
    std::size_t remaining = std::count(gap.begin(), gap.end(), 1);
    std::vector<std::size_t> ring;
    while (remaining > 0) {
        ring.clear();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!gap[std::size_t(y) * w + x]) continue;
                double sum = 0;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int yy = y + dy, xx = (x + dx + w) % w;
                        if (yy < 0 || yy >= h) continue;
                        const std::size_t j = std::size_t(yy) * w + xx;
                        if (!gap[j]) { sum += v[j]; ++n; }
                    }
                if (n > 0) {
                    const std::size_t i = std::size_t(y) * w + x;
                    v[i] = float(sum / n);
                    ring.push_back(i);
                }
            }
        if (ring.empty()) break;  // a map with no data at all
        for (std::size_t i : ring) gap[i] = 0;
        remaining -= ring.size();
    }
    return v;
}

AlbedoMap::AlbedoMap(const QImage& source) {
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    w_ = grey.width();
    h_ = grey.height();
    a_ = fill_gaps(grey);
    for (float& x : a_) x = float(srgb_to_linear(map_value_to_display(x)));
}

double AlbedoMap::at(double lon, double lat) const {
    double fx = (lon / (2 * pi) + 0.5) * w_ - 0.5;
    double fy = (0.5 - lat / pi) * h_ - 0.5;
    fy = std::clamp(fy, 0.0, double(h_ - 1));
    const double x0 = std::floor(fx), y0 = std::floor(fy);
    const double tx = fx - x0, ty = fy - y0;
    const int xa = ((int(x0) % w_) + w_) % w_, xb = (xa + 1) % w_;
    const int ya = int(y0), yb = std::min(ya + 1, h_ - 1);
    auto p = [&](int x, int y) { return double(a_[std::size_t(y) * w_ + x]); };
    return (1 - ty) * ((1 - tx) * p(xa, ya) + tx * p(xb, ya)) +
           ty * ((1 - tx) * p(xa, yb) + tx * p(xb, yb));
}

// --- Illumination ----------------------------------------------------------

struct Lighting {
    double sun_x, sun_z;  // unit vector towards the Sun; the viewer is +z
    double limb_weight;   // L of the lunar-Lambert law
    double shadow_width;  // of the terminator's shadowed band, in mu0
    double gain;          // exposure of the sunlit side
    double earthshine;    // night-side level, fraction of the albedo
};

// Weight of the Lommel-Seeliger term of the lunar-Lambert law against the
// phase angle alpha in degrees: 1 at full moon (pure Lommel-Seeliger, no limb
// darkening), falling to pure Lambert near alpha = 105 degrees: the cubic of
// McEwen's lunar-Lambert fit for the Moon, clamped to [0, 1].
double lunar_lambert_weight(double alpha) {
    const double l = 1.0 - 0.019 * alpha + 0.000242 * alpha * alpha -
                     0.00000146 * alpha * alpha * alpha;
    return std::clamp(l, 0.0, 1.0);
}

// Reflectance of the sunlit surface relative to the albedo: 2 L mu0 / (mu0 +
// mu) + (1 - L) mu0, with mu0 the cosine of the incidence and mu of the
// emission angle; 1 everywhere on the full Moon.
double lunar_lambert(double mu0, double mu, double l) {
    if (mu0 <= 0) return 0;
    return 2 * l * mu0 / (mu0 + mu) + (1 - l) * mu0;
}

// The lunar-Lambert law describes a smooth surface.  On the real Moon the
// relief casts shadows where the Sun stands low, so the brightness falls off
// over a band before the terminator; the viewer sees these shadows the more the
// farther he stands from the Sun's direction, and none at full moon.
double terminator_shadowing(double mu0, double width) {
    return width > 0 ? 1 - std::exp(-mu0 / width) : 1;
}

// Sunlit reflectance relative to the albedo.
double sunlit(const Lighting& lt, double mu0, double mu) {
    return lunar_lambert(mu0, mu, lt.limb_weight) * terminator_shadowing(mu0, lt.shadow_width);
}

Lighting lighting_for(int k) {
    // The Moon is seen from the Earth at an elongation E from the Sun.  At new
    // moon the Sun is behind it, at full moon behind the viewer; while waxing
    // the Sun lies to the west, on the right for an observer in the northern
    // hemisphere facing south.  The ecliptic is taken as horizontal, so the
    // terminator runs north-south.
    const double e = k * (360.0 / phase_picture_count) * deg;
    Lighting lt;
    lt.sun_x = std::sin(e);
    lt.sun_z = -std::cos(e);
    // New moon, the quarters and full moon exactly, free of rounding.
    switch (k) {
    case 0: lt.sun_x = 0, lt.sun_z = -1; break;
    case 7: lt.sun_x = 1, lt.sun_z = 0; break;
    case 14: lt.sun_x = 0, lt.sun_z = 1; break;
    case 21: lt.sun_x = -1, lt.sun_z = 0; break;
    }
    const double alpha = std::acos(std::clamp(lt.sun_z, -1.0, 1.0)) / deg;
    lt.limb_weight = lunar_lambert_weight(alpha);
    lt.shadow_width = 0.12 * std::sin(alpha * deg / 2);
    lt.earthshine = earthshine_at_new_moon * (1 + std::cos(e)) / 2;

    // Each phase is exposed like a photograph of its own.  The sunlit part is
    // scaled so that its mean reflectance comes near that of the full Moon
    // (the exponent keeps thin crescents a little dimmer and the full Moon the
    // brightest picture).  On gibbous phases the bright limb would then burn
    // out, so the brightest surface (the 98th percentile, leaving out the last
    // sliver at the limb) may exceed the full Moon's level by 30 % up to a
    // phase angle of 60 degrees; beyond, the limit eases off, and the thin
    // crescents, all limb, are exposed by their mean alone.
    std::vector<double> seen;
    double sum = 0;
    const int n = 400;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double u = (i + 0.5) / n * 2 - 1, v = (j + 0.5) / n * 2 - 1;
            const double r2 = u * u + v * v;
            if (r2 >= 1) continue;
            const double z = std::sqrt(1 - r2);
            const double mu0 = u * lt.sun_x + z * lt.sun_z;
            if (mu0 <= 0) continue;
            seen.push_back(sunlit(lt, mu0, z));
            sum += seen.back();
        }
    lt.gain = 1.0;
    if (!seen.empty()) {
        const auto p98 = seen.begin() + std::ptrdiff_t(seen.size() * 98 / 100);
        std::nth_element(seen.begin(), p98, seen.end());
        const double headroom = 1.3 + std::max(0.0, alpha - 60) / 30;
        lt.gain = std::min(std::pow(seen.size() / sum, 0.85), headroom / *p98);
    }
    return lt;
}

// --- Rendering -------------------------------------------------------------

// What one pixel of a disc sees: the sum of albedo times light over those of
// its ss x ss samples that fall on the disc, and how many do.
struct PixelSamples {
    double light = 0;
    int on_disc = 0;
};

// Pixel (px, py) of a square in which the disc of the given radius is centred
// at (centre, centre), all in pixels.
PixelSamples sample_pixel(int px, int py, double centre, double radius, int ss,
                          const AlbedoMap& map, const Lighting& lt) {
    PixelSamples s;
    // Skip pixels whose nearest point lies outside the disc.
    const double nx = std::clamp(centre, double(px), double(px + 1)) - centre;
    const double ny = std::clamp(centre, double(py), double(py + 1)) - centre;
    if (nx * nx + ny * ny >= radius * radius) return s;
    for (int j = 0; j < ss; ++j)
        for (int i = 0; i < ss; ++i) {
            const double u = (px + (i + 0.5) / ss - centre) / radius;
            const double v = (centre - (py + (j + 0.5) / ss)) / radius;
            const double r2 = u * u + v * v;
            if (r2 >= 1) continue;
            const double z = std::sqrt(1 - r2);
            // Orthographic view of the near side from its centre:
            // selenographic east to the right, north up.
            const double albedo = map.at(std::atan2(u, z), std::asin(v));
            const double mu0 = u * lt.sun_x + z * lt.sun_z;
            s.light += albedo * (lt.gain * sunlit(lt, mu0, z) + lt.earthshine);
            ++s.on_disc;
        }
    return s;
}

// A linear light level as an 8-bit sRGB grey, highlights rolled off.
uchar grey_of(double linear) {
    return uchar(std::lround(std::clamp(linear_to_srgb(roll_off(linear)), 0.0, 1.0) * 255));
}

// Enough samples per pixel that they fall about one map pixel apart at the
// centre of a disc of that diameter, where the map is least foreshortened.
int samples_per_side(const AlbedoMap& map, double diameter) {
    return int(std::ceil(map.width() / (pi * diameter)));
}

// Renders picture k into the sheet at the given scale, with ss x ss samples
// per pixel; the pixel is the mean over all its samples, those off the disc
// counting as black.
void render_picture(QImage& sheet, int k, int scale, int ss, const AlbedoMap& map,
                    const Lighting& lt) {
    const int size = phase_picture_size * scale;
    const double radius = disc_diameter * scale / 2;
    const double centre = size / 2.0;
    const PictureRect r = phase_picture_rect(k);
    for (int py = 0; py < size; ++py) {
        uchar* row = sheet.scanLine(r.top * scale + py) + r.left * scale;
        for (int px = 0; px < size; ++px)
            row[px] = grey_of(sample_pixel(px, py, centre, radius, ss, map, lt).light / (ss * ss));
    }
}

constexpr const char* map_credit = "Clementine UVVIS basemap mosaic, NASA/SDIO, USGS Astrogeology (public domain)";

// The PNG text of a rendered icon: its title and the credit for the map.
void label(QImage& image, const char* title) {
    image.setText("Title", title);
    image.setText("Source", map_credit);
}

QImage render_sheet(const AlbedoMap& map, int scale) {
    QImage sheet(quendar::phase_sheet_width * scale, quendar::phase_sheet_height * scale,
                 QImage::Format_Grayscale8);
    sheet.fill(0);
    const int ss = samples_per_side(map, disc_diameter * scale);
    for (int k = 0; k < phase_picture_count; ++k)
        render_picture(sheet, k, scale, ss, map, lighting_for(k));
    return sheet;
}

// The icon of n x n pixels: the full Moon on transparency.  Unlike the sheet's
// pictures, whose limb is blended into black, a pixel's grey is the mean over
// its samples on the disc alone and its alpha the share of those samples, so
// the limb stays clean on any background.  At least 16 x 16 samples per pixel
// give the large sizes a finely graded edge.
QImage render_icon(const AlbedoMap& map, int n) {
    const double diameter = n * icon_disc_fraction;
    const int ss = std::max(16, samples_per_side(map, diameter));
    const Lighting lt = lighting_for(full_moon);
    QImage icon(n, n, QImage::Format_ARGB32);
    for (int py = 0; py < n; ++py) {
        QRgb* row = reinterpret_cast<QRgb*>(icon.scanLine(py));
        for (int px = 0; px < n; ++px) {
            const PixelSamples s = sample_pixel(px, py, n / 2.0, diameter / 2, ss, map, lt);
            const int grey = s.on_disc ? grey_of(s.light / s.on_disc) : 0;
            row[px] = qRgba(grey, grey, grey, int(std::lround(255.0 * s.on_disc / (ss * ss))));
        }
    }
    label(icon, "Quendar");
    return icon;
}

// Mean grey and lit pixel count of each picture, for a look at the exposure.
void print_summary(const QImage& sheet, int scale) {
    std::printf("scale %d: picture  mean  max  lit(>60)\n", scale);
    for (int k = 0; k < phase_picture_count; ++k) {
        const int size = phase_picture_size * scale;
        const PictureRect r = phase_picture_rect(k);
        const int left = r.left * scale, top = r.top * scale;
        long sum = 0, lit = 0;
        int mx = 0;
        for (int y = top; y < top + size; ++y)
            for (int x = left; x < left + size; ++x) {
                const int g = sheet.constScanLine(y)[x];
                sum += g;
                mx = std::max(mx, g);
                lit += g > 60;
            }
        std::printf("  %2d  %6.1f  %3d  %5ld\n", k, double(sum) / (size * size), mx, lit);
    }
}

bool save_png(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "moon_sheet: cannot write %s\n", qPrintable(path));
    return false;
}

// A grey sheet as a binary PGM (Netpbm P5, largest level 255), the map's
// credit in a comment of its header.
bool save_pgm(const QImage& sheet, const QString& path) {
    QFile file(path);
    bool written = sheet.format() == QImage::Format_Grayscale8 && file.open(QIODevice::WriteOnly);
    if (written) {
        const QByteArray header = QByteArray("P5\n# Quendar moon phases: ") + map_credit + "\n" +
                                  QByteArray::number(sheet.width()) + ' ' + QByteArray::number(sheet.height()) +
                                  "\n255\n";
        written = file.write(header) == header.size();
        for (int y = 0; written && y < sheet.height(); ++y)
            written = file.write(reinterpret_cast<const char*>(sheet.constScanLine(y)), sheet.width()) == sheet.width();
        written = file.flush() && written;
    }
    if (written) return true;
    std::fprintf(stderr, "moon_sheet: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // for Qt's image format plugins
    const bool icons = argc == 4 && std::strcmp(argv[1], "--icons") == 0;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MAP SHEET SHEET2X\n       %s --icons MAP ICONDIR\n", argv[0],
                     argv[0]);
        return 2;
    }
    const char* map_path = argv[icons ? 2 : 1];
    const QImage source(QString::fromLocal8Bit(map_path));
    if (source.isNull()) {
        std::fprintf(stderr, "%s: cannot read the map %s\n", argv[0], map_path);
        return 1;
    }
    const AlbedoMap map(source);
    if (icons) {
        for (int n : icon_sizes) {
            const QString dir = QString("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[3])).arg(n);
            if (!QDir().mkpath(dir) || !save_png(render_icon(map, n), dir + "/quendar.png")) return 1;
            std::printf("%s/quendar.png\n", qPrintable(dir));
        }
        return 0;
    }
    for (int scale = 1; scale <= 2; ++scale) {
        const QImage sheet = render_sheet(map, scale);
        print_summary(sheet, scale);
        if (!save_pgm(sheet, QString::fromLocal8Bit(argv[1 + scale]))) return 1;
    }
    return 0;
}
