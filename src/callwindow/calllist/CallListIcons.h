#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace qvn::calllisticons {

// Images of the journal's direction image list.
enum DirectionImage {
    NoImage = -1,
    OutgoingConnected = 0,
    OutgoingNotConnected = 2,
    IncomingAnswered = 3,
    IncomingMissed = 5
};
// Toolbar images.
enum ToolbarImage { NoteImage = 1, NotesShowImage = 4, NotesHideImage = 5 };
enum FilterImage { FilterOffImage = 51, FilterOnImage = 52 };

// The image for a row's direction and connect state; NoImage for any other direction.
DirectionImage directionImage(const QString& richtung, bool connected);
QPixmap directionPixmap(DirectionImage image);
QPixmap notePixmap();
QIcon notesButtonIcon(ToolbarImage image);
QIcon filterButtonIcon(FilterImage image);

} // namespace qvn::calllisticons
