#pragma once

#include <QStringList>

namespace qvn {

// The program's named visual styles; "Cyan Dusk" is the one set at start.
QStringList styleNames();
inline const QString DefaultStyleName = QStringLiteral("Cyan Dusk");
// True for a style with dark surfaces (light text and images belong on it).
bool isDarkStyle(const QString& name);
// Applies the style by name to the whole application; throws qvn::Error for an unknown name.
void applyStyle(const QString& name);

} // namespace qvn
