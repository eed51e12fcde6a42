/*
 * Holds the table of named styles and computes a full palette from the few numbers in each row.
 * styleNames() lists the rows in table order, and isDarkStyle() and applyStyle() look a row up by
 * its exact, case-sensitive name. Applying a style changes the style and palette of the whole
 * QApplication, so one must exist by then.
 */
#include "widgets/Styles.h"

#include "base/Error.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>

#include <array>

namespace qvn {

namespace {
// Each style is a Fusion palette derived from a hue, a saturation and light or dark.
struct StyleDef {
    // Serves both as the listed name and as the lookup key, so it must be unique. Adding or
    // removing a row also means changing the array size: too large a size would leave rows with a
    // null name.
    const char* name;
    // A negative hue selects the standard palette in applyStyle() instead of a computed one.
    int hue;        // 0..359
    int saturation; // 0..255
    bool dark;
};

// "Windows" keeps the platform's own look.
constexpr std::array<StyleDef, 39> Styles{{
    {"Windows", -1, 0, false},
    {"Amber Glow", 38, 160, false},
    {"Amethyst Haze", 280, 90, false},
    {"Aqua Graphite", 185, 120, true},
    {"Aqua Mist", 185, 70, false},
    {"Auric", 45, 140, true},
    {"Carbon", 210, 20, true},
    {"Charcoal Slate", 215, 40, true},
    {"Cobalt Night", 220, 150, true},
    {"Coral Reef", 12, 130, false},
    {"Cyan Dusk", 190, 110, true},
    {"Cyan Night", 190, 160, true},
    {"Emerald Slate", 150, 100, false},
    {"Glacier", 200, 40, false},
    {"Golden Graphite", 42, 150, true},
    {"Graphite", 0, 0, true},
    {"Iceberg", 195, 55, false},
    {"Indigo Ink", 240, 120, true},
    {"Jade", 160, 120, false},
    {"Lavender", 265, 60, false},
    {"Light", 210, 10, false},
    {"Lunar", 220, 25, false},
    {"Metro Black", 0, 0, true},
    {"Metro Blue", 210, 170, false},
    {"Metro Dark", 205, 60, true},
    {"Metro Green", 120, 140, false},
    {"Obsidian", 260, 30, true},
    {"Olive Grove", 75, 110, false},
    {"Onyx Blue", 215, 110, true},
    {"Rose Quartz", 340, 60, false},
    {"Ruby Graphite", 355, 150, true},
    {"Sapphire", 225, 160, false},
    {"Silver", 0, 0, false},
    {"Sky", 200, 100, false},
    {"Slate Classic", 210, 35, false},
    {"Smoky Quartz", 30, 30, true},
    {"Tablet Dark", 200, 30, true},
    {"Tablet Light", 200, 15, false},
    {"Turquoise Grey", 175, 60, false},
}};

// Surfaces take a fraction of the style's saturation, while the highlight takes all of it. For
// "Cyan Dusk" (190, 110, dark) the window gets saturation 110 / 3 = 36 at value 52, the base 110 /
// 4 = 27 at value 36, and the highlight 110 at value 170. For "Amber Glow" (38, 160, light) the
// window gets 160 / 6 = 26 at value 238.
QPalette paletteFor(const StyleDef& s) {
    const QColor window = s.dark ? QColor::fromHsv(s.hue, s.saturation / 3, 52)
                                 : QColor::fromHsv(s.hue, s.saturation / 6, 238);
    const QColor base =
        s.dark ? QColor::fromHsv(s.hue, s.saturation / 4, 36) : QColor::fromHsv(s.hue, 0, 252);
    const QColor text = s.dark ? QColor(232, 232, 232) : QColor(24, 24, 24);
    const QColor button = s.dark ? QColor::fromHsv(s.hue, s.saturation / 3, 68)
                                 : QColor::fromHsv(s.hue, s.saturation / 5, 228);
    const QColor highlight = QColor::fromHsv(s.hue, s.saturation, s.dark ? 170 : 190);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, s.dark ? QColor(150, 150, 150) : QColor(120, 120, 120));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // A factor of 140 raises the highlight's value from 170 to about 238, so links stand out on
    // dark surfaces; 100 leaves the colour unchanged.
    p.setColor(QPalette::Link, highlight.lighter(s.dark ? 140 : 100));
    // The calls above set a colour for every colour group, so the disabled greys must come after
    // them or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    return p;
}
} // namespace

QStringList styleNames() {
    QStringList names;
    for (const StyleDef& s : Styles)
        names << QString::fromLatin1(s.name);
    return names;
}

// An unknown name gives false here, whereas applyStyle() throws for it.
bool isDarkStyle(const QString& name) {
    return std::any_of(Styles.begin(), Styles.end(), [&name](const StyleDef& s) {
        return s.dark && name == QLatin1String(s.name);
    });
}

void applyStyle(const QString& name) {
    for (const StyleDef& s : Styles) {
        if (name != QLatin1String(s.name))
            continue;
        // The application takes ownership of the new style. It is set first because the standard
        // palette below is read from the style then in force.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(s.hue < 0 ? QApplication::style()->standardPalette()
                                           : paletteFor(s));
        return;
    }
    // Reached only when no row matched, so the current style and palette are still untouched.
    throw Error(QStringLiteral("Style '%1' nicht gefunden").arg(name));
}

} // namespace qvn
